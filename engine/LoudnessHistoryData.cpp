#include "engine/LoudnessHistoryData.h"
