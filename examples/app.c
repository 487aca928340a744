/*
 * Prints the rate once; 0 means that no usable interval came back.
 */
#include <prof-freq.h>
#include <stdio.h>

int main(void)
{
  printf("%d Hz\n", __profile_frequency());
  return 0;
}
