/*
 * Holds the configuration panel as a constant table and derives the rest from it: a row's parent,
 * its caption, whether it is made, shown or usable, and its place. The row number is the shared
 * key and also indexes the rectangle lists. PanelControlRects adapts the designed rectangles to a
 * package; from there a view either has FitPanelLabels correct them in place for real text widths
 * or has PanelLines sort them into lines and columns.
 */
#include "settings/config_panel_controls.h"

#include <algorithm>
#include <array>

namespace saver {

namespace {

using enum TPanelControlKind;
using enum TPanelRule;

constexpr std::optional<TPanelPage> kGeneral = TPanelPage::tsGeneral;
constexpr std::optional<TPanelPage> kPosition = TPanelPage::tsPosition;
constexpr std::optional<TPanelPage> kEffects = TPanelPage::tsEffects;
constexpr std::optional<TPanelPage> kSound = TPanelPage::tsSound;
constexpr std::optional<TPanelPage> kBehavior = TPanelPage::tsBehavior;

constexpr TPanelBinding Check(TPanelCheckBox box) { return {TPanelValue::CheckBox, int32_t(box)}; }
constexpr TPanelBinding Order(TOrderButton button) { return {TPanelValue::OrderButton, int32_t(button)}; }
constexpr TPanelBinding Size(TSizeButton button) { return {TPanelValue::SizeButton, int32_t(button)}; }
constexpr TPanelBinding Position(TPositionButton button) { return {TPanelValue::PositionButton, int32_t(button)}; }
// The index tells the two playlist buttons apart: 1 for the user's own, 0 for the built-in one.
constexpr TPanelBinding Playlist(bool myOwn) { return {TPanelValue::PlaylistButton, myOwn ? 1 : 0}; }
constexpr TPanelBinding Bound(TPanelValue value) { return {value, 0}; }

// A page's client area as designed: the page control's display area.
constexpr TPanelRect kPageArea{0, 0, 391, 253};
// The rows of check boxes and radio buttons.
constexpr int32_t kRowLeft = 20, kRowWidth = 340, kRowHeight = 17;
constexpr int32_t kGroupLeft = 8, kGroupWidth = 375;

// How far a rectangle may end from its line's bottom and still end there.
constexpr int32_t kLineSlack = 4;

// Neighbouring rows are set 22 pixels apart; with a height of 17 that leaves 5 between them, so
// PanelLines puts them on separate lines.
constexpr TPanelRect Row(int32_t y) { return {kRowLeft, y, kRowWidth, kRowHeight}; }
// Moving a group does not move its controls, since both are measured from the page's corner:
// Row(80) lies 18 below the top of the group at 62.
constexpr TPanelRect GroupBox(int32_t y, int32_t height) { return {kGroupLeft, y, kGroupWidth, height}; }

// The order of the rows carries meaning. A control belongs to the nearest group above it on its
// page, so a misplaced row silently changes its parent. The rows that move with a fitted label
// must follow it directly, a right-aligned label must directly follow its track bar, and a
// parent's rows must run line by line from the top for PanelLines. Names must stay unique, because
// lookups and the caption map use them as keys.
constexpr TPanelControl kControls[] = {
    {.Kind = Banner, .Name = "PanelWebBanner", .Event = TPanelEvent::BannerClick, .Rect = {22, 5, 470, 62},
     .Shown = BannerStrip},
    {.Kind = PageControl, .Name = "PageControl", .Rect = {10, kBannerStripHeight + 7, 399, 281}},

    {.Page = kGeneral, .Kind = Page, .Name = "tsGeneral", .Caption = "General", .Rect = kPageArea},
    {.Page = kGeneral, .Kind = Group, .Name = "GroupBox3", .Caption = "Image Duration", .Rect = GroupBox(6, 50)},
    {.Page = kGeneral, .Kind = Label, .Name = "Label12", .Caption = "&Display each image for",
     .Rect = {kRowLeft, 27, 116, 13}, .Placement = kPlaceFitText},
    {.Page = kGeneral, .Kind = SpinEdit, .Name = "edSeconds", .Binding = Bound(TPanelValue::Seconds),
     .Rect = {144, 23, 48, 21}},
    {.Page = kGeneral, .Kind = Label, .Name = "Label13", .Caption = "seconds", .Rect = {198, 27, 173, 13}},
    {.Page = kGeneral, .Kind = Group, .Name = "gbOrder", .Caption = "Item Order", .Rect = GroupBox(62, 88)},
    {.Page = kGeneral, .Kind = RadioButton, .Name = "rbSequential", .Caption = "&Sequential",
     .Binding = Order(TOrderButton::rbSequential), .Rect = Row(80)},
    {.Page = kGeneral, .Kind = RadioButton, .Name = "rbRandom", .Caption = "&Random",
     .Binding = Order(TOrderButton::rbRandom), .Rect = Row(102)},
    {.Page = kGeneral, .Kind = RadioButton, .Name = "rbMixed", .Caption = "&Shuffle",
     .Binding = Order(TOrderButton::rbMixed), .Rect = Row(124)},
    {.Page = kGeneral, .Kind = Group, .Name = "GroupBox2", .Caption = "Startup", .Rect = GroupBox(156, 48)},
    {.Page = kGeneral, .Kind = CheckBox, .Name = "cbDesktop", .Caption = "S&tart image painting on Desktop",
     .Binding = Check(TPanelCheckBox::cbDesktop), .Rect = Row(176)},

    {.Page = kPosition, .Kind = Page, .Name = "tsPosition", .Caption = "Position", .Rect = kPageArea},
    {.Page = kPosition, .Kind = Group, .Name = "gbSize", .Caption = "Item Size", .Rect = GroupBox(6, 130)},
    {.Page = kPosition, .Kind = RadioButton, .Name = "rbSizeResize", .Caption = "&Resize to fit screen",
     .Suffix = " *", .Binding = Size(TSizeButton::rbSizeResize), .Rect = Row(24)},
    {.Page = kPosition, .Kind = RadioButton, .Name = "rbSizeResizeBig",
     .Caption = "Resize &only if too big to fit screen", .Suffix = " *",
     .Binding = Size(TSizeButton::rbSizeResizeBig), .Rect = Row(46)},
    {.Page = kPosition, .Kind = RadioButton, .Name = "rbSizeStretch", .Caption = "&Stretch to fit screen",
     .Binding = Size(TSizeButton::rbSizeStretch), .Rect = Row(68)},
    {.Page = kPosition, .Kind = RadioButton, .Name = "rbSizeNone", .Caption = "&Do not change size",
     .Binding = Size(TSizeButton::rbSizeNone), .Rect = Row(90)},
    {.Page = kPosition, .Kind = Label, .Name = "Label37", .Caption = "* Maintains aspect ratio",
     .Rect = {kRowLeft, 114, kRowWidth, 13}},
    {.Page = kPosition, .Kind = Group, .Name = "gbPosition", .Caption = "Item Position", .Rect = GroupBox(142, 66),
     .Enabled = PositionChoice},
    {.Page = kPosition, .Kind = RadioButton, .Name = "rbPosCenter", .Caption = "&Center",
     .Binding = Position(TPositionButton::rbPosCenter), .Rect = Row(162), .Enabled = PositionChoice},
    {.Page = kPosition, .Kind = RadioButton, .Name = "rbPosRandom", .Caption = "R&andom position",
     .Binding = Position(TPositionButton::rbPosRandom), .Rect = Row(184), .Enabled = PositionChoice},

    {.Page = kEffects, .Kind = Page, .Name = "tsEffects", .Caption = "Effects", .Rect = kPageArea},
    {.Page = kEffects, .Kind = Group, .Name = "GroupBox9", .Caption = "Selection", .Rect = GroupBox(6, 184)},
    {.Page = kEffects, .Kind = CheckList, .Name = "lbEffects", .Binding = Bound(TPanelValue::Effects),
     .Event = TPanelEvent::EffectsClick, .Rect = {kRowLeft, 24, 204, 138}},
    {.Page = kEffects, .Kind = Button, .Name = "btnSelectAll", .Caption = "Select All",
     .Binding = Bound(TPanelValue::SelectAll), .Rect = {236, 24, 135, 25}},
    {.Page = kEffects, .Kind = Button, .Name = "btnSelectNone", .Caption = "Select None",
     .Binding = Bound(TPanelValue::SelectNone), .Rect = {236, 54, 135, 25}},
    {.Page = kEffects, .Kind = Preview, .Name = "ImgPreviewTrans", .Rect = {236, 88, 135, kPreviewHeight + 2}},
    // Under the list, which gave it room: with many effects, the ticked ones are found at a glance.
    {.Page = kEffects, .Kind = CheckBox, .Name = "cbOnlyTicked", .Caption = "Show only &selected effects",
     .Binding = Bound(TPanelValue::OnlyTicked), .Rect = {kRowLeft, 166, 204, kRowHeight}},
    {.Page = kEffects, .Kind = Group, .Name = "GroupBox6", .Caption = "Speed", .Rect = GroupBox(196, 50)},
    {.Page = kEffects, .Kind = Label, .Name = "Label16", .Caption = "Smooth", .Rect = {kRowLeft, 217, 40, 13},
     .Placement = kPlaceFitText},
    {.Page = kEffects, .Kind = TrackBar, .Name = "tbEffectSpeed", .Binding = Bound(TPanelValue::EffectSpeed),
     .Rect = {66, 210, 259, 28}},
    {.Page = kEffects, .Kind = Label, .Name = "Label26", .Caption = "Fast", .Rect = {331, 217, 40, 13},
     .Placement = kPlaceFitText | kPlaceAlignRight},

    {.Page = kSound, .Kind = Page, .Name = "tsSound", .Caption = "Sound", .Rect = kPageArea},
    {.Page = kSound, .Kind = Group, .Name = "GroupBox10", .Caption = "General", .Rect = GroupBox(6, 46)},
    {.Page = kSound, .Kind = CheckBox, .Name = "cbMute", .Caption = "&Mute sounds",
     .Binding = Check(TPanelCheckBox::cbMute), .Rect = Row(24)},
    {.Page = kSound, .Kind = Group, .Name = "gbPlaylist", .Caption = "Music Playlist",
     .Rect = GroupBox(58, kPlaylistGroupHeight), .Placement = kPlacePlaylistHeight},
    {.Page = kSound, .Kind = RadioButton, .Name = "rbPlayBuiltIn", .Caption = "&Use built-in playlist",
     .Binding = Playlist(false), .Rect = {kRowLeft, 76, 196, kRowHeight}, .Shown = PlaylistChoice,
     .Enabled = BuiltInPlaylist},
    {.Page = kSound, .Kind = RadioButton, .Name = "rbPlayMyOwn", .Caption = "Us&e my own playlist",
     .Binding = Playlist(true), .Rect = {kRowLeft, 98, 196, kRowHeight}, .Shown = PlaylistChoice},
    {.Page = kSound, .Kind = Button, .Name = "btnPlaylistEditor", .Caption = "Edit My Playlist...",
     .Event = TPanelEvent::PlaylistEditorClick, .Rect = {226, 94, 145, 25}, .Shown = PlaylistChoice},
    {.Page = kSound, .Kind = CheckBox, .Name = "cbLoop", .Caption = "&Repeat playlist",
     .Binding = Check(TPanelCheckBox::cbLoop), .Rect = Row(147), .Placement = kPlaceAnchorBottom},
    {.Page = kSound, .Kind = CheckBox, .Name = "cbShuffle", .Caption = "&Shuffle playlist item order",
     .Binding = Check(TPanelCheckBox::cbShuffle), .Rect = Row(169), .Shown = ShuffleChoices,
     .Placement = kPlaceAnchorBottom},
    {.Page = kSound, .Kind = CheckBox, .Name = "cbPlayOneRandom",
     .Caption = "S&elect and play just one random playlist item", .Binding = Check(TPanelCheckBox::cbPlayOneRandom),
     .Rect = Row(191), .Shown = ShuffleChoices, .Placement = kPlaceAnchorBottom},

    {.Page = kBehavior, .Kind = Page, .Name = "tsBehavior", .Caption = "Behavior", .Rect = kPageArea},
    {.Page = kBehavior, .Kind = Group, .Name = "GroupBox12", .Caption = "Exit Conditions", .Rect = GroupBox(6, 112)},
    {.Page = kBehavior, .Kind = CheckBox, .Name = "cbExitMouseMove", .Caption = "&Mouse Move",
     .Binding = Check(TPanelCheckBox::cbExitMouseMove), .Rect = Row(24)},
    {.Page = kBehavior, .Kind = CheckBox, .Name = "cbExitMouseButton", .Caption = "Mouse &Button Click",
     .Binding = Check(TPanelCheckBox::cbExitMouseButton), .Rect = Row(46)},
    {.Page = kBehavior, .Kind = CheckBox, .Name = "cbExitKeyboard", .Caption = "&Keyboard Button",
     .Binding = Check(TPanelCheckBox::cbExitKeyboard), .Rect = Row(68)},
    {.Page = kBehavior, .Kind = CheckBox, .Name = "cbExitEscape", .Caption = "&ESC Button",
     .Binding = Check(TPanelCheckBox::cbExitEscape), .Rect = Row(90)},
    {.Page = kBehavior, .Kind = Group, .Name = "gbDualMonitor", .Caption = "Dual Monitor Support",
     .Translated = false, .Rect = GroupBox(124, 46), .Shown = DualMonitor},
    {.Page = kBehavior, .Kind = CheckBox, .Name = "cbDisableDualMonitor", .Caption = "&Disable Dual Monitor Support",
     .Binding = Check(TPanelCheckBox::cbDisableDualMonitor), .Rect = Row(142), .Shown = DualMonitor},

    {.Kind = Button, .Name = "btnAbout", .Caption = "About", .Suffix = "...", .Event = TPanelEvent::AboutClick,
     .Rect = {420, kBannerStripHeight + 29, 83, 25}},
    {.Kind = Button, .Name = "btnWebsite", .Caption = "Website", .Suffix = "...", .Event = TPanelEvent::WebsiteClick,
     .Rect = {420, kBannerStripHeight + 60, 83, 25}, .Shown = WebPage},
    {.Kind = Button, .Name = "btnClose", .Caption = "Close", .Event = TPanelEvent::CloseClick,
     .Rect = {420, kBannerStripHeight + 263, 83, 25}},
    {.Kind = Label, .Name = "Link", .Caption = "This screen saver was created with Brightloom",
     .Rect = {10, kDesignedPanelHeight - kCreditLineHeight + 2, 399, 13}, .Shown = Never},
};

}  // namespace

std::span<const TPanelControl> PanelControls() { return kControls; }

std::optional<size_t> PanelControlIndex(std::string_view name) {
  for (size_t i = 0; i < std::size(kControls); ++i)
    if (name == kControls[i].Name) return i;
  return std::nullopt;
}

// Works the parent out from the table order on each call. The row must be a valid index; it is not
// checked.
std::optional<size_t> PanelParentOf(size_t row) {
  const TPanelControl& control = kControls[row];
  // Has to come before the search: a page row carries its own Page value and opens that page's
  // rows, so nothing above would match.
  if (control.Kind == Page) return PanelControlIndex("PageControl");
  if (!control.Page) return std::nullopt;
  // The nearest row above on the same page that can hold it: its group, or the page itself.
  for (size_t i = row; i-- > 0;) {
    const TPanelControl& above = kControls[i];
    if (above.Page != control.Page) continue;
    // A group passes over other groups and ends at the page, so groups do not nest. For
    // rbSequential the first match is gbOrder; for gbOrder the search passes GroupBox3 and stops
    // at tsGeneral.
    if (above.Kind == Page || (above.Kind == Group && control.Kind != Group)) return i;
  }
  return std::nullopt;
}

// Two empty optionals compare equal, which is how an empty `parent` selects the rows on the panel
// itself. Rows come back whether or not the package shows them; filtering is left to the caller.
std::vector<size_t> PanelChildrenOf(std::optional<size_t> parent) {
  std::vector<size_t> rows;
  for (size_t i = 0; i < std::size(kControls); ++i)
    if (PanelParentOf(i) == parent) rows.push_back(i);
  return rows;
}

std::string PanelCaption(const TPanelControl& control, const TTranslations& translations) {
  if (!control.Caption) return {};
  // The suffix is added after the lookup, so the key is the bare caption: "About" is translated
  // and "..." follows. With Translated false, as for gbDualMonitor, the designed text is used as
  // it stands.
  return (control.Translated ? translations.Translate(control.Caption) : std::string(control.Caption)) +
         control.Suffix;
}

// Consults no layout, so hidden rows such as the credit line are included. Rows without a caption
// get no entry.
std::map<std::string, std::string> RenameFormControls(const TTranslations& translations) {
  std::map<std::string, std::string> captions;
  for (const TPanelControl& control : kControls)
    if (control.Caption) captions[control.Name] = PanelCaption(control, translations);
  return captions;
}

namespace {

// Answers from the layout alone, for both the Shown and the Enabled rules. PositionChoice needs
// the model, so as a Shown rule it would hide nothing.
bool Holds(TPanelRule rule, const TConfigPanelLayout& layout) {
  switch (rule) {
    case Always: return true;
    case Never: return false;
    case BannerStrip: return layout.BannerVisible;
    case WebPage: return layout.WebsiteVisible;
    case PlaylistChoice: return layout.PlaylistChoiceVisible;
    case ShuffleChoices: return layout.ShuffleChoicesVisible;
    case DualMonitor: return layout.DualMonitorVisible;
    case BuiltInPlaylist: return layout.PlayBuiltInEnabled;
    case PositionChoice: return true;  // the model's part, below
  }
  return true;
}

}  // namespace

bool PanelControlMade(const TPanelControl& control, const TConfigPanelLayout& layout) {
  if (control.Page && !layout.PageVisible[size_t(*control.Page)]) return false;
  // Just BannerStrip and Never can keep a control on a visible page from being made. The other
  // rules pass whatever the layout says: without a second monitor gbDualMonitor is still made, but
  // PanelControlShown returns false for it.
  return (control.Shown != BannerStrip && control.Shown != Never) || Holds(control.Shown, layout);
}

bool PanelControlShown(const TPanelControl& control, const TConfigPanelLayout& layout) {
  if (control.Page && !layout.PageVisible[size_t(*control.Page)]) return false;
  return Holds(control.Shown, layout);
}

// Looks at neither Shown nor the page, so a control that is not shown can still report true here.
bool PanelControlEnabled(const TPanelControl& control, const TConfigPanelLayout& layout,
                         const TSettingsPanelModel& model) {
  // Asked of the model on each call, so a view has to ask again after the size choice changes.
  if (control.Enabled == PositionChoice) return model.PositionEnabled();
  return Holds(control.Enabled, layout);
}

std::vector<TPanelRect> PanelControlRects(const TConfigPanelLayout& layout) {
  std::vector<TPanelRect> rects;
  rects.reserve(std::size(kControls));
  for (const TPanelControl& control : kControls) rects.push_back(control.Rect);
  // One pass is enough because a group stands above its controls: gbPlaylist has its final height
  // before cbLoop reads it. Rows on a page are measured from the page, so without the banner strip
  // they keep their numbers and go along with the page control, which then sits at Y 7.
  for (size_t i = 0; i < rects.size(); ++i) {
    const TPanelControl& control = kControls[i];
    TPanelRect& r = rects[i];
    // Without the banner strip the rest of the panel moves up into its place.
    if (!control.Page && !layout.BannerVisible && control.Kind != Banner && r.Y >= kBannerStripHeight)
      r.Y -= kBannerStripHeight;
    if (control.Placement & kPlacePlaylistHeight) r.Height = layout.PlaylistGroupHeight;
    if (control.Placement & kPlaceAnchorBottom) {
      if (const std::optional<size_t> group = PanelParentOf(i)) {
        const TPanelRect& designed = kControls[*group].Rect;
        // Shifts by as much as the group's bottom edge moved. With a playlist group 20 pixels
        // shorter than designed, cbLoop goes from 147 to 127.
        r.Y += rects[*group].Bottom() - designed.Bottom();
      }
    }
  }
  return rects;
}

TPanelRect PanelClientRect(const TConfigPanelLayout& layout) {
  return {0, 0, kDesignedPanelWidth, kDesignedPanelHeight - layout.HeightReduction};
}

namespace {

// Two rows on one line: their rectangles share some height.
bool SameLine(const TPanelRect& a, const TPanelRect& b) { return a.Y < b.Bottom() && b.Y < a.Bottom(); }

}  // namespace

// Works in place and in table order, so a later label sees what an earlier one did to the track
// bar between them. A second pass with the same widths changes nothing.
void FitPanelLabels(std::vector<TPanelRect>& rects, const std::function<int32_t(size_t row)>& textWidth) {
  for (size_t i = 0; i < std::size(kControls) && i < rects.size(); ++i) {
    const TPanelControl& control = kControls[i];
    if (!(control.Placement & kPlaceFitText)) continue;
    TPanelRect& label = rects[i];
    const int32_t width = textWidth(i);
    if (control.Placement & kPlaceAlignRight) {
      // The right edge stays put. With text 30 wide instead of 40, Label26 moves from 331 to 341
      // and still ends at 371.
      const int32_t left = label.Right() - width;
      // The track bar before it on its line keeps its distance from the label's new left edge.
      if (i > 0 && PanelParentOf(i - 1) == PanelParentOf(i) && SameLine(rects[i - 1], label) &&
          kControls[i - 1].Kind == TrackBar) {
        TPanelRect& bar = rects[i - 1];
        // Needs the label's old left edge, so it must run before X is set. In the same example the
        // bar grows by 10, from 259 to 269, and the gap of 6 remains; a wider text takes width
        // away, down to 0.
        bar.Width = std::max(0, bar.Width - (label.X - left));
      }
      label.X = left;
      label.Width = width;
      continue;
    }
    // Negative for a text narrower than designed, which draws the rows after it to the left. With
    // Label12's text 130 wide instead of 116 the shift is 14, and edSeconds moves from 144 to 158.
    const int32_t shift = width - label.Width;
    label.Width = width;
    // The rows after it on its line keep their distance from its right edge; a label or a track
    // bar keeps its right end and gives way.
    for (size_t j = i + 1; j < rects.size() && PanelParentOf(j) == PanelParentOf(i) && SameLine(rects[j], label);
         ++j) {
      rects[j].X += shift;
      if (kControls[j].Kind == TrackBar || kControls[j].Kind == Label) {
        // Takes back what the move added: Label13 moves from 198 to 212, shrinks from 173 to 159
        // and still ends at 371. The rows beyond can then stay where they are.
        rects[j].Width = std::max(0, rects[j].Width - shift);
        break;
      }
    }
  }
}

// Expects one parent's rows in table order. A row is compared with the latest line alone, so one
// that returned to an earlier height would open a new line.
std::vector<TPanelLine> PanelLines(const std::vector<size_t>& rows, const std::vector<TPanelRect>& rects) {
  std::vector<TPanelLine> lines;
  TPanelRect lineBox{};
  for (size_t row : rows) {
    const TPanelRect& r = rects[row];
    if (lines.empty() || !SameLine(lineBox, r)) {
      lines.emplace_back();
      lineBox = r;
    } else {
      // The line grows to cover each row that joins. rbPlayMyOwn spans 98 to 115;
      // btnPlaylistEditor, from 94 to 119, overlaps it and widens the line to 94 to 119.
      const int32_t top = std::min(lineBox.Y, r.Y), bottom = std::max(lineBox.Bottom(), r.Bottom());
      lineBox.Y = top;
      lineBox.Height = bottom - top;
    }
    TPanelLine& line = lines.back();
    // Compares with the first row of each column, not the later ones. btnSelectNone starts at 236
    // and lands under btnSelectAll, while lbEffects ends at 224 and keeps its own column.
    auto column = std::find_if(line.begin(), line.end(), [&](const TPanelColumn& c) {
      const TPanelRect& first = rects[c.Rows.front()];
      return first.X < r.Right() && r.X < first.Right();
    });
    if (column == line.end()) {
      // Columns from left to right.
      column = std::find_if(line.begin(), line.end(),
                            [&](const TPanelColumn& c) { return rects[c.Rows.front()].X > r.X; });
      // Without a column further right, the new one is appended. The iterator from insert must
      // replace the old one, which the insertion can invalidate.
      column = line.insert(column, TPanelColumn{});
    }
    column->Rows.push_back(row);
    const TPanelControlKind kind = kControls[row].Kind;
    if (kind == TrackBar || kind == CheckList || kind == PageControl) column->Stretches = true;
  }
  // A column's last row that ends where its line ends keeps to the bottom when the line grows.
  for (TPanelLine& line : lines) {
    int32_t bottom = 0;
    for (const TPanelColumn& column : line)
      for (size_t row : column.Rows) bottom = std::max(bottom, rects[row].Bottom());
    for (TPanelColumn& column : line) {
      // A lone row leaves LastAtBottom false, even where it ends with its line.
      if (column.Rows.size() < 2) continue;
      // On a line of the page control and the buttons, btnClose and PageControl have the same
      // bottom edge, so the buttons' column gets the flag. The slack counts in the unit of `rects`
      // and is not scaled.
      column.LastAtBottom = rects[column.Rows.back()].Bottom() >= bottom - kLineSlack;
    }
  }
  return lines;
}

}  // namespace saver
