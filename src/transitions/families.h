#pragma once
// The family routines of the effect table, one per family (worker thread). Each plays effect
// `kind` of its family (1-based) with the thread's step count and frame delay.
#include <cstdint>

namespace saver {

class TTransThread;

void PlaySlide(TTransThread& t, int32_t kind);        // effects 1-22
void PlayUnfold(TTransThread& t, int32_t kind);       // effects 23-64
void PlayLineDrop(TTransThread& t, int32_t kind);     // effects 65-68
void PlayBoxOut(TTransThread& t, int32_t kind);       // effect 69 (one kind)
void PlayBoxIn(TTransThread& t, int32_t kind);        // effect 70 (one kind)
void PlayEllipse(TTransThread& t, int32_t kind);      // effects 71-76
void PlayPolygon(TTransThread& t, int32_t kind);      // effects 77-95
void PlayRandomShapes(TTransThread& t, int32_t kind); // effects 96-100
void PlaySweepInOut(TTransThread& t, int32_t kind);   // effects 101-102
void PlayZoom(TTransThread& t, int32_t kind);         // effects 103-114
void PlayFade(TTransThread& t, int32_t kind);         // effects 115-116
void PlayFadeUnfold(TTransThread& t, int32_t kind);   // effects 117-120

}  // namespace saver
