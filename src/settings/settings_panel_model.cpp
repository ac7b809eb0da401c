/*
 * Holds what the configuration panel shows and translates it to and from the stored settings. For
 * size, position and order it keeps both the chosen button and a numeric tag: the buttons drive
 * the display, the tags are what gets stored. LoadSettings sets the buttons and brings the tags in
 * line; a user's click arrives as a binding, is passed to the overload for its kind, and updates
 * the tag through that group's handler. WrittenSettings then builds the settings from the tags,
 * boxes and numbers.
 */
#include "settings/settings_panel_model.h"

#include <algorithm>

namespace saver {

namespace {

// The boxes of which a click may not leave all unticked; see cbExitKeyboardClick.
constexpr TPanelCheckBox kExitBoxes[] = {
    TPanelCheckBox::cbExitMouseMove,
    TPanelCheckBox::cbExitMouseButton,
    TPanelCheckBox::cbExitKeyboard,
    TPanelCheckBox::cbExitEscape,
};

bool IsExitBox(TPanelCheckBox box) {
  return std::find(std::begin(kExitBoxes), std::end(kExitBoxes), box) != std::end(kExitBoxes);
}

}  // namespace

// Ticks the boxes whose members are true by default in TSettings, so a change to those defaults
// belongs here too.
TSettingsPanelModel::TSettingsPanelModel() {
  SetChecked(TPanelCheckBox::cbLoop, true);
  SetChecked(TPanelCheckBox::cbExitMouseMove, true);
  SetChecked(TPanelCheckBox::cbExitMouseButton, true);
  SetChecked(TPanelCheckBox::cbExitKeyboard, true);
}

void TSettingsPanelModel::SetSeconds(int32_t seconds) {
  // Loading and the user's input both pass through this clamp, so a stored 0 becomes 1 and 90
  // becomes 60.
  FSeconds = std::clamp(seconds, kSecondsMin, kSecondsMax);
}

void TSettingsPanelModel::SetEffectSpeed(int32_t speed) {
  FEffectSpeed = std::clamp(speed, kEffectSpeedMin, kEffectSpeedMax);
}

void TSettingsPanelModel::LoadSettings(const TSettings& settings, int32_t monitorCount) {
  SetSeconds(settings.Seconds);

  // A stored order outside 0..2 is shown as sequential, and its tag becomes 0 with it: closing
  // the panel stores what the panel showed, as it does for a display time outside 1..60.
  switch (settings.DisplayOrder) {
    case 1: FOrderButton = TOrderButton::rbRandom; FOrderTag = 1; break;
    case 2: FOrderButton = TOrderButton::rbMixed; FOrderTag = 2; break;
    default: FOrderButton = TOrderButton::rbSequential; FOrderTag = 0; break;
  }

  SetChecked(TPanelCheckBox::cbDesktop, settings.DesktopStart);

  // Codes outside 0..5 leave the buttons as they are.
  switch (settings.Stretch) {
    // Codes 2 to 5 pack size and position together: 2 and 3 are rbSizeNone, 4 and 5
    // rbSizeResizeBig, the even code centred and the odd one random.
    case 0: FSizeButton = TSizeButton::rbSizeResize; break;
    case 1: FSizeButton = TSizeButton::rbSizeStretch; break;
    case 2: case 3: FSizeButton = TSizeButton::rbSizeNone; break;
    case 4: case 5: FSizeButton = TSizeButton::rbSizeResizeBig; break;
    default: break;
  }
  // Codes 0 and 1 say nothing about the position, so that button keeps its earlier choice.
  switch (settings.Stretch) {
    case 2: case 4: FPositionButton = TPositionButton::rbPosCenter; break;
    case 3: case 5: FPositionButton = TPositionButton::rbPosRandom; break;
    default: break;
  }
  // Setting the buttons above does not touch their tags. Without these two calls WrittenSettings
  // would store the tags from before the load, and the position group could stay wrongly enabled
  // or disabled.
  rbSizeResizeClick();
  rbPosCenterClick();

  SetEffectSpeed(settings.EffectSpeed);
  // Replaces the ticks, as EffectsFromString unticks all rows first.
  EffectsFromString(settings.Effect, FEffects);

  SetChecked(TPanelCheckBox::cbLoop, settings.Loop);
  SetChecked(TPanelCheckBox::cbShuffle, settings.ShuffleMelody);
  SetChecked(TPanelCheckBox::cbMute, settings.Mute);
  SetChecked(TPanelCheckBox::cbPlayOneRandom, settings.PlayOneRandom);
  // The rule that one exit box stays ticked runs on clicks only, not on these loaded values.
  SetChecked(TPanelCheckBox::cbExitMouseMove, settings.ExitMouseMove);
  SetChecked(TPanelCheckBox::cbExitMouseButton, settings.ExitMouseButton);
  SetChecked(TPanelCheckBox::cbExitKeyboard, settings.ExitKeyboard);
  SetChecked(TPanelCheckBox::cbExitEscape, settings.ExitESC);
  SetChecked(TPanelCheckBox::cbDisableDualMonitor, settings.DisableTwoMonitors);
  FPlayMyOwn = settings.UseCustomPlaylist;
  FDualMonitorVisible = monitorCount > 1;
}

TSettings TSettingsPanelModel::WrittenSettings() const {
  TSettings s;
  s.Seconds = FSeconds;
  // The position tag, 0 or 1, is added to the size tag. For LoadSettings to read the same choice
  // back, kSizeTagNone has to be 2 and kSizeTagResizeBig 4: the latter with a random position
  // gives 4 + 1 = 5.
  s.Stretch = FSizeTag;
  // The position counts only for the sizes that can leave room around the picture.
  if (FSizeTag == kSizeTagNone || FSizeTag == kSizeTagResizeBig) s.Stretch += FPositionTag;
  s.DisplayOrder = FOrderTag;
  s.DesktopStart = Checked(TPanelCheckBox::cbDesktop);
  s.Loop = Checked(TPanelCheckBox::cbLoop);
  s.Mute = Checked(TPanelCheckBox::cbMute);
  s.ShuffleMelody = Checked(TPanelCheckBox::cbShuffle);
  s.Effect = EffectsToString(FEffects);
  s.EffectSpeed = FEffectSpeed;
  s.PlayOneRandom = Checked(TPanelCheckBox::cbPlayOneRandom);
  s.ExitMouseMove = Checked(TPanelCheckBox::cbExitMouseMove);
  s.ExitMouseButton = Checked(TPanelCheckBox::cbExitMouseButton);
  s.ExitKeyboard = Checked(TPanelCheckBox::cbExitKeyboard);
  s.ExitESC = Checked(TPanelCheckBox::cbExitEscape);
  s.UseCustomPlaylist = FPlayMyOwn;
  s.DisableTwoMonitors = Checked(TPanelCheckBox::cbDisableDualMonitor);
  return s;
}

void TSettingsPanelModel::Click(TSizeButton button) {
  // The button is set first because the handler derives the tag from it; the two overloads below
  // work the same way.
  FSizeButton = button;
  rbSizeResizeClick();
}

void TSettingsPanelModel::Click(TPositionButton button) {
  FPositionButton = button;
  rbPosCenterClick();
}

void TSettingsPanelModel::Click(TOrderButton button) {
  FOrderButton = button;
  rbSequentialClick();
}

void TSettingsPanelModel::rbSizeResizeClick() {
  switch (FSizeButton) {
    case TSizeButton::rbSizeResize: FSizeTag = kSizeTagResize; break;
    case TSizeButton::rbSizeStretch: FSizeTag = kSizeTagStretch; break;
    case TSizeButton::rbSizeNone: FSizeTag = kSizeTagNone; break;
    case TSizeButton::rbSizeResizeBig: FSizeTag = kSizeTagResizeBig; break;
  }
  // Only disables the position group; its button and tag stay, so going back to a size that uses
  // them restores the earlier choice.
  FPositionEnabled =
      FSizeButton == TSizeButton::rbSizeNone || FSizeButton == TSizeButton::rbSizeResizeBig;
}

void TSettingsPanelModel::rbPosCenterClick() {
  FPositionTag = FPositionButton == TPositionButton::rbPosRandom ? 1 : 0;
}

void TSettingsPanelModel::rbSequentialClick() {
  // With no order button chosen the tag stays as it is. LoadSettings always chooses one.
  if (!FOrderButton) return;
  switch (*FOrderButton) {
    case TOrderButton::rbSequential: FOrderTag = 0; break;
    case TOrderButton::rbRandom: FOrderTag = 1; break;
    case TOrderButton::rbMixed: FOrderTag = 2; break;
  }
}

void TSettingsPanelModel::Click(TPanelCheckBox box) {
  // Toggles before the exit rule runs, since that rule has to see the new state.
  SetChecked(box, !Checked(box));
  if (IsExitBox(box)) cbExitKeyboardClick(box);
}

void TSettingsPanelModel::cbExitKeyboardClick(TPanelCheckBox sender) {
  bool anyTicked = std::any_of(std::begin(kExitBoxes), std::end(kExitBoxes),
                               [&](TPanelCheckBox box) { return Checked(box); });
  // Unticking the last ticked exit box ticks that same box again. With only cbExitKeyboard ticked,
  // a click on it clears it, none is found ticked, and it is set once more.
  if (!anyTicked) SetChecked(sender, true);
}

bool TSettingsPanelModel::IsOn(TPanelBinding binding) const {
  switch (binding.Value) {
    // Item is the enumerator's number within the group named by Value, so renumbering those enums
    // changes which button a binding means.
    case TPanelValue::CheckBox: return Checked(TPanelCheckBox(binding.Item));
    case TPanelValue::OrderButton: return FOrderButton == TOrderButton(binding.Item);
    case TPanelValue::SizeButton: return FSizeButton == TSizeButton(binding.Item);
    case TPanelValue::PositionButton: return FPositionButton == TPositionButton(binding.Item);
    // Item 0 stands for the built-in playlist's button, any other number for the own one's.
    case TPanelValue::PlaylistButton: return FPlayMyOwn == (binding.Item != 0);
    case TPanelValue::OnlyTicked: return FEffects.OnlyChecked();
    default: return false;
  }
}

// The cast picks the typed overload that keeps button and tag together. True means the binding was
// handled here; false covers the rest, such as the numeric values that go through SetValue.
bool TSettingsPanelModel::Click(TPanelBinding binding) {
  switch (binding.Value) {
    case TPanelValue::CheckBox: Click(TPanelCheckBox(binding.Item)); return true;
    case TPanelValue::OrderButton: Click(TOrderButton(binding.Item)); return true;
    case TPanelValue::SizeButton: Click(TSizeButton(binding.Item)); return true;
    case TPanelValue::PositionButton: Click(TPositionButton(binding.Item)); return true;
    case TPanelValue::PlaylistButton: SetPlayMyOwn(binding.Item != 0); return true;
    case TPanelValue::SelectAll: btnSelectAllClick(); return true;
    case TPanelValue::SelectNone: btnSelectNoneClick(); return true;
    case TPanelValue::OnlyTicked: FEffects.SetOnlyChecked(!FEffects.OnlyChecked()); return true;
    default: return false;
  }
}

int32_t TSettingsPanelModel::Value(TPanelBinding binding) const {
  switch (binding.Value) {
    case TPanelValue::Seconds: return FSeconds;
    case TPanelValue::EffectSpeed: return FEffectSpeed;
    default: return 0;
  }
}

// Gives the same limits that SetValue clamps to, so a control built with this range offers no
// number that would be altered. Bindings without a number get {0, 0}.
std::pair<int32_t, int32_t> TSettingsPanelModel::Range(TPanelBinding binding) {
  switch (binding.Value) {
    case TPanelValue::Seconds: return {kSecondsMin, kSecondsMax};
    case TPanelValue::EffectSpeed: return {kEffectSpeedMin, kEffectSpeedMax};
    default: return {0, 0};
  }
}

void TSettingsPanelModel::SetValue(TPanelBinding binding, int32_t value) {
  switch (binding.Value) {
    case TPanelValue::Seconds: SetSeconds(value); break;
    case TPanelValue::EffectSpeed: SetEffectSpeed(value); break;
    default: break;
  }
}

}  // namespace saver
