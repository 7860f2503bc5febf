void takeOff() {
  liftUp(50);
}

void flightScript() {
  int x = 1;
  x = x + missingCounter;
}

int main() {
  takeOff();
  flightScript();
  return 0;
}
