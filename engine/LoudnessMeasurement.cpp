#include "engine/LoudnessMeasurement.h"
