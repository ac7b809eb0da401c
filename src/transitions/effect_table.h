#pragma once
// The table from effect number to the routine that plays it and its name. Effect 0 is no
// transition; 1 .. kEffectCount are the effects in the order of the configuration panel's list.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string_view>
#include <vector>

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

// The effects of `table` (indexed by number, 0 being no transition) whose name is `name`, letter
// case aside: one, or none for a name no effect has.
std::vector<int32_t> EffectsNamed(std::string_view name, std::span<const TEffectInfo> table = kEffects);

// A name refused as an effect's: none has it (the message suggests the nearest names), or more
// than one (the message gives their numbers).
class TEffectNameError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

// The number of the one effect named `name`, letter case aside; throws TEffectNameError.
int32_t EffectNumberByName(std::string_view name, std::span<const TEffectInfo> table = kEffects);

}  // namespace saver
