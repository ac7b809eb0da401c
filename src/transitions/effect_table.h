#pragma once
// The table from effect number to the routine that plays it and its name. Effect 0 is no
// transition; 1 .. kEffectCount are the effects in the order of the configuration panel's list.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace saver {

class TTransThread;

// Every family routine has this signature: it plays effect `kind` of its family (numbered from 1
// within the family) on the worker thread.
using TEffectRoutine = void (*)(TTransThread& thread, int32_t kind);

struct TEffectInfo {
  TEffectRoutine Routine;
  int32_t Kind;
  const char* Name;  // the caption of the configuration panel's list
};

inline constexpr int32_t kEffectCount = 120;

extern const std::array<TEffectInfo, kEffectCount + 1> kEffects;

// The name of effect 1 .. kEffectCount; empty for any other number.
inline const char* EffectName(int32_t effect) {
  return effect >= 1 && effect <= kEffectCount ? kEffects[size_t(effect)].Name : "";
}

// The number of the effect with this name, letter case aside; where two effects share a name, the
// first. Nothing for a name no effect has.
std::optional<int32_t> EffectByName(std::string_view name);

}  // namespace saver
