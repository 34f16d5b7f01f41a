/*
 * Defines the state shared by the engine for its one running conversion.
 */
#include "alq/core/engine_globals.h"

T_Control ControlBlock;
std::atomic<uint8_t> bGlobalBreak{0};
uint32_t ulStartTime = 0;
T_ConvertOptions ConvertOptions;
