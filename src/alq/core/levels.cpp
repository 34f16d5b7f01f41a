/*
 * Converts between levels of 0 to 255 and percentages, rounding to the nearest: 50 % gives 128,
 * and 128 gives 50 %.
 */
#include "alq/core/utilities.h"

int Level2Percent(unsigned uLevel) {
    return static_cast<int>((uLevel * 100 + 127) / 255);
}

int Percent2Level(unsigned uPCent) {
    return static_cast<int>((uPCent * 255 + 50) / 100);
}
