#include "MissingCore.h"

void flightScript() {
}
