#include <stdint.h>

void flightScript() {
  int height = 10;
  moveForward(height);
  height = height + undefinedValue;
}

int main() {
  flightScript();
  return 0;
}
