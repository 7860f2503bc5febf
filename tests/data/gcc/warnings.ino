int flightScript() {
  int unused = 5;
  int x;
  return x;
}

int main() { return flightScript(); }
