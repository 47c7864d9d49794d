#include "engine/TruePeakMeter.h"
