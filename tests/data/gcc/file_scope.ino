UnknownType globalThing;

void flightScript() {
  land();
}

int counter = missingStart;

int main() { flightScript(); return 0; }
