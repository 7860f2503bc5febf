int flightScript() {
  int unused = 5;
  int x;
  return x + notDeclared;
}

int main() { return flightScript(); }
