/*
 * Builds a GTK 3 settings dialog from a table of controls and keeps it in step with a settings
 * model. Show makes the widgets through Pack and Make, which call each other for nested rows; a
 * row's widget is kept in FWidgets at the row's index and tagged with it, so that a signal handler
 * can find its control. Handlers write user input to the model, and Refresh copies the model into
 * the widgets with FUpdating set, so that its own changes are not taken for input. Panel events go
 * through the message loop.
 */
#include "backends/gtk/gtk_config_view.h"

#include <algorithm>
#include <cstdlib>

#include "backends/linux/sdl_events.h"
#include "backends/posix/settings_file_store.h"
#include "platform/settings_store.h"
#include "text/windows1252.h"

namespace saver {

namespace {

constexpr const char* kRowKey = "saver-row";
// GTK's spacing: between the lines of a group, the groups of a page, the columns of a line and the
// buttons of a column; around the window, a page and a group's lines.
constexpr int kLineSpacing = 2, kPageSpacing = 8, kColumnSpacing = 8, kButtonSpacing = 6;
constexpr int kWindowBorder = 10, kPageBorder = 8, kGroupBorder = 6;

using enum TPanelControlKind;

// A row is an index into the panel's table, and the same index serves FWidgets and FRects, so the
// three must keep the same order.
const TPanelControl& ControlOf(size_t row) { return PanelControls()[row]; }

// The row a widget was made for, and its widget's row.
void SetRow(GtkWidget* widget, size_t row) {
  // Stored one higher because GLib gives null, read as 0, for an object without the key: row 0 is
  // kept as 1 and comes back as 0, while an untagged widget gives no row.
  g_object_set_data(G_OBJECT(widget), kRowKey, GINT_TO_POINTER(int(row) + 1));
}
std::optional<size_t> RowOf(gpointer widget) {
  const int row = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(widget), kRowKey));
  return row > 0 ? std::optional<size_t>(size_t(row - 1)) : std::nullopt;
}

// A caption without its accelerator, for frames.
std::string Plain(const std::string& caption) {
  // Drops the mark and keeps its letter, and makes one "&" of a pair: "&Fade && stop" becomes
  // "Fade & stop". The marks are handled on the single-byte text, before it is turned into UTF-8.
  std::string out;
  for (size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] == '&' && i + 1 < caption.size() && caption[i + 1] != '&') continue;
    if (caption[i] == '&') ++i;
    out += caption[i];
  }
  return GtkText(out);
}

// A doubled "&" is stepped over as a pair, so "Cut && paste" has no accelerator and "Cu&t" has
// one. The loop ends before the last character, since a mark needs a letter after it.
bool HasAccelerator(const std::string& caption) {
  for (size_t i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != '&') continue;
    if (caption[i + 1] != '&') return true;
    ++i;
  }
  return false;
}

GtkWidget* Box(GtkOrientation orientation, int spacing, int border = 0) {
  GtkWidget* box = gtk_box_new(orientation, spacing);
  gtk_container_set_border_width(GTK_CONTAINER(box), guint(border));
  return box;
}

// Gives a new pixbuf that the caller must unref, or null for an empty bitmap. A pixel holds red in
// bits 16 to 23, green in 8 to 15 and blue in the lowest byte, so 0xFF8040 is written as the bytes
// FF, 80, 40.
GdkPixbuf* PixbufOf(const TBitmap32& bitmap) {
  if (bitmap.Width() <= 0 || bitmap.Height() <= 0) return nullptr;
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, bitmap.Width(), bitmap.Height());
  const int stride = gdk_pixbuf_get_rowstride(pixbuf);
  guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
  for (int32_t y = 0; y < bitmap.Height(); ++y) {
    const TColor32* row = bitmap.ScanLine(y);
    // Rows are placed by the pixbuf's own stride, which may be more than 3 bytes a pixel times the
    // width because GdkPixbuf can pad its rows.
    guchar* out = pixels + size_t(y) * size_t(stride);
    for (int32_t x = 0; x < bitmap.Width(); ++x) {
      out[3 * x] = guchar(row[x] >> 16);
      out[3 * x + 1] = guchar(row[x] >> 8);
      out[3 * x + 2] = guchar(row[x]);
    }
  }
  return pixbuf;
}

gboolean OnPreviewDraw(GtkWidget*, cairo_t* cr, gpointer data) {
  static_cast<TGtkPreviewSurface*>(data)->Paint(cr);
  return TRUE;
}

// Connected to "realize" because the widget has no GDK window to carry a cursor before then. The
// window keeps its own reference to the cursor, so the one made here is released.
void OnHandCursor(GtkWidget* widget, gpointer) {
  GdkCursor* cursor = gdk_cursor_new_from_name(gtk_widget_get_display(widget), "pointer");
  gdk_window_set_cursor(gtk_widget_get_window(widget), cursor);
  if (cursor) g_object_unref(cursor);
}

}  // namespace

std::string GtkText(const std::string& text) { return DecodeWindows1252(text); }

std::string GtkMnemonic(const std::string& caption) {
  // For example "&Sound_on && off" becomes "_Sound__on & off". An underscore of the text must be
  // doubled, or GTK would take it for the accelerator's mark.
  std::string out;
  for (size_t i = 0; i < caption.size(); ++i) {
    const char c = caption[i];
    if (c == '&' && i + 1 < caption.size() && caption[i + 1] == '&') {
      out += '&';
      ++i;
    } else if (c == '&') {
      out += '_';
    } else if (c == '_') {
      out += "__";
    } else {
      out += c;
    }
  }
  return GtkText(out);
}

// ---- The preview's surface ----

void TGtkPreviewSurface::SetSize(int32_t width, int32_t height) {
  TMemorySurface::SetSize(width, height);
  // The surface can be sized before the panel has a drawing area; then only the memory layers
  // change.
  if (Area) gtk_widget_set_size_request(Area, width, height);
}

// Nothing is painted here: the changed rectangle is only queued, and GTK later emits "draw", which
// reaches Paint through OnPreviewDraw.
void TGtkPreviewSurface::CanvasChanged(const TRect& rect) {
  if (Area) gtk_widget_queue_draw_area(Area, rect.Left, rect.Top, rect.Width(), rect.Height());
}

void TGtkPreviewSurface::Paint(cairo_t* cr) {
  if (FCanvas.Width() <= 0) return;
  // Cairo's RGB24 is the canvas's own layout: 32 bits a pixel, blue in the lowest byte.
  cairo_surface_t* image = cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(FCanvas.ScanLine(0)), CAIRO_FORMAT_RGB24, FCanvas.Width(), FCanvas.Height(),
      FCanvas.Width() * 4);
  cairo_set_source_surface(cr, image, 0, 0);
  cairo_paint(cr);
  cairo_surface_destroy(image);
}

// ---- The panel ----

TGtkConfigView::TGtkConfigView(TMessageLoop& loop, TSdlEvents& events) : FLoop(loop), FSdlEvents(events) {}

// The window goes first, while the members its handlers use still exist. The poll is taken back
// from the SDL events here because FPoll is freed only after this body, and they would otherwise
// keep a pointer to a dead object.
TGtkConfigView::~TGtkConfigView() {
  if (FWindow) gtk_widget_destroy(FWindow);
  FSdlEvents.SetForeignPoll(nullptr);
}

// Does its work once; a failed start leaves FStarted false, so the next Show tries again. The
// panel may be claimed before or after GTK starts, and the descriptor is watched by whichever
// comes second: here if the claim is already made, in ClaimPanel if the poll already exists.
bool TGtkConfigView::StartGtk() {
  if (FStarted) return true;
  if (!gtk_init_check(nullptr, nullptr)) return false;
  FStarted = true;
  FPoll = std::make_unique<TGlibPoll>();
  FSdlEvents.SetForeignPoll(FPoll.get());
  if (FInstance.Descriptor() >= 0) FPoll->Watch(FInstance.Descriptor(), [this] { FInstance.Serve(); });
  return true;
}

bool TGtkConfigView::ClaimPanel(const std::string& saverName) {
  // The settings are one file per user (the settings store's own) with a section per saver
  // name, letter case aside: that pair is what two panels would both write.
  const std::string key = TSettingsFileStore::DefaultPath().string() + "\n" + SettingsFoldName(saverName);
  if (!FInstance.Claim(key)) return false;
  // A raise that arrives before Show has made a window does nothing. The callback is set before
  // the descriptor is watched below, so it is in place when the loop first serves a request.
  FInstance.OnRaise = [this] {
    if (FWindow) gtk_window_present(GTK_WINDOW(FWindow));
  };
  if (FPoll && FInstance.Descriptor() >= 0) FPoll->Watch(FInstance.Descriptor(), [this] { FInstance.Serve(); });
  return true;
}

void TGtkConfigView::Post(TPanelEvent event) {
  // The event's work (a modal form, the panel's close) runs from the loop, not inside GTK's handler.
  if (const std::function<void()>& handler = FEvents.Of(event)) FLoop.Post(handler);
}

// Builds the whole panel anew at each call, replacing an earlier window. The window itself is not
// shown here, only its content: it appears when SetShown(true) presents it. Throws if GTK cannot
// start, before any window is touched.
void TGtkConfigView::Show(const TConfigPanelSpec& spec, TSettingsPanelModel& model, TConfigPanelEvents events) {
  FSpec = spec;
  FModel = &model;
  FEvents = std::move(events);
  if (!StartGtk()) throw std::runtime_error("the configuration panel cannot open its window");
  if (FWindow) gtk_widget_destroy(FWindow);
  // The old window took its widgets with it, so each pointer into it is reset before building. A
  // null left in FWidgets afterwards means that the row has no widget, which the loops below and
  // Refresh test for.
  FWidgets.assign(PanelControls().size(), nullptr);
  FRadioNone.clear();
  FEffectList = nullptr;
  FEffectStore = nullptr;
  FPreview.Area = nullptr;
  // Needed before Pack, which groups rows into lines by these rectangles, and before MakeCheckList
  // and MakeBanner, which take their sizes from them.
  FRects = PanelControlRects(spec.Layout);

  FWindow = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(FWindow), spec.Title.empty() ? "Screen Saver" : GtkText(spec.Title).c_str());
  gtk_window_set_resizable(GTK_WINDOW(FWindow), FALSE);
  gtk_window_set_position(GTK_WINDOW(FWindow), GTK_WIN_POS_CENTER);
  gtk_window_set_type_hint(GTK_WINDOW(FWindow), GDK_WINDOW_TYPE_HINT_DIALOG);
  g_signal_connect(FWindow, "delete-event", G_CALLBACK(OnDelete), this);
  g_signal_connect(FWindow, "key-press-event", G_CALLBACK(OnKey), this);
  // Must come after the window is made and before its content is: the probe label sits in the
  // window for a moment, and a GTK window holds a single child.
  MeasureFont();

  GtkWidget* content = Pack(PanelChildrenOf(std::nullopt), kWindowBorder, kColumnSpacing);
  // The radio groups' members that stand for no choice belong to the window, never shown.
  for (const auto& [value, none] : FRadioNone) gtk_box_pack_start(GTK_BOX(content), none, FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(FWindow), content);
  gtk_widget_show_all(content);
  for (const auto& [value, none] : FRadioNone) gtk_widget_hide(none);
  // What the package and the machine hide.
  for (size_t row = 0; row < FWidgets.size(); ++row)
    if (FWidgets[row] && !PanelControlShown(ControlOf(row), spec.Layout)) gtk_widget_hide(FWidgets[row]);
  if (const std::optional<size_t> close = PanelControlIndex("btnClose"); close && FWidgets[*close]) {
    // GTK lets a widget become the default only if it is allowed to be one and already sits in a
    // window, hence this order and its place after the packing.
    gtk_widget_set_can_default(FWidgets[*close], TRUE);
    gtk_widget_grab_default(FWidgets[*close]);
  }
  Refresh();
}

void TGtkConfigView::MeasureFont() {
  // As dialog base units are measured: the average width of the 52 letters, a line's height.
  constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  GtkWidget* probe = gtk_label_new(kLetters);
  gtk_container_add(GTK_CONTAINER(FWindow), probe);
  gtk_widget_show_all(probe);
  GtkRequisition size{};
  gtk_widget_get_preferred_size(probe, nullptr, &size);
  gtk_widget_destroy(probe);
  if (size.width > 0 && size.height > 0) {
    // The array's size counts its closing zero, hence the minus 1 that gives 52. A label 416
    // pixels wide gives 41600 / 52 = 800, that is 8.00 pixels a letter. The design's own units are
    // the lower limit, so a smaller font never shrinks what is scaled by them.
    FBaseX100 = std::max(kDesignBaseUnitX * 100, size.width * 100 / int32_t(sizeof kLetters - 1));
    FBaseY100 = std::max(kDesignBaseUnitY * 100, size.height * 100);
  }
}

// Leaves out the rows the package does not have, then nests boxes only where needed: a line of one
// column uses the outer box itself, and a column of one row uses its line's box. Two columns of
// one row each thus share a horizontal box, while one column of three buttons gets a vertical box
// of its own. Make calls back here for the rows inside pages and groups.
GtkWidget* TGtkConfigView::Pack(const std::vector<size_t>& rows, int border, int spacing) {
  std::vector<size_t> made;
  for (size_t row : rows)
    if (PanelControlMade(ControlOf(row), FSpec.Layout)) made.push_back(row);
  GtkWidget* box = Box(GTK_ORIENTATION_VERTICAL, spacing, border);
  for (const TPanelLine& line : PanelLines(made, FRects)) {
    GtkWidget* lineBox = line.size() == 1 ? box : Box(GTK_ORIENTATION_HORIZONTAL, kColumnSpacing);
    bool lineStretches = false;
    for (const TPanelColumn& column : line) {
      GtkWidget* columnBox = column.Rows.size() == 1 ? lineBox : Box(GTK_ORIENTATION_VERTICAL, kButtonSpacing);
      for (size_t i = 0; i < column.Rows.size(); ++i) {
        GtkWidget* widget = Make(column.Rows[i]);
        if (!widget) continue;
        // The last row of such a column is packed from the box's end, so that spare height falls
        // between it and the rows above.
        const bool atBottom = column.LastAtBottom && i + 1 == column.Rows.size();
        // A row alone in its column takes the extra space itself; with several rows it is the
        // column's box that stretches, in the packing below.
        const bool stretches = column.Rows.size() == 1 && column.Stretches;
        if (atBottom) gtk_box_pack_end(GTK_BOX(columnBox), widget, FALSE, FALSE, 0);
        else gtk_box_pack_start(GTK_BOX(columnBox), widget, stretches, stretches, 0);
      }
      if (columnBox != lineBox) gtk_box_pack_start(GTK_BOX(lineBox), columnBox, column.Stretches, TRUE, 0);
      lineStretches = lineStretches || column.Stretches;
    }
    if (lineBox != box) gtk_box_pack_start(GTK_BOX(box), lineBox, lineStretches, TRUE, 0);
  }
  // A label's accelerator leads to the control after it.
  for (size_t i = 0; i + 1 < made.size(); ++i) {
    const TPanelControl& control = ControlOf(made[i]);
    if (control.Kind == Label && control.Caption && HasAccelerator(control.Caption) && FWidgets[made[i]] &&
        FWidgets[made[i + 1]])
      gtk_label_set_mnemonic_widget(GTK_LABEL(FWidgets[made[i]]), FWidgets[made[i + 1]]);
  }
  return box;
}

// Makes the widget for one table row, and for pages and groups everything inside it. The caller
// must have checked that the row is to be made, and packs the result.
GtkWidget* TGtkConfigView::Make(size_t row) {
  const TPanelControl& control = ControlOf(row);
  const auto found = FSpec.Captions.find(control.Name);
  const std::string caption = found == FSpec.Captions.end() ? std::string() : found->second;
  GtkWidget* widget = nullptr;
  switch (control.Kind) {
    case Page:
      widget = Pack(PanelChildrenOf(row), kPageBorder, kPageSpacing);
      break;
    case PageControl:
      widget = gtk_notebook_new();
      for (size_t page : PanelChildrenOf(row)) {
        if (!PanelControlMade(ControlOf(page), FSpec.Layout)) continue;
        GtkWidget* content = Make(page);
        GtkWidget* tab = gtk_label_new_with_mnemonic(GtkMnemonic(FSpec.Captions[ControlOf(page).Name]).c_str());
        gtk_notebook_append_page(GTK_NOTEBOOK(widget), content, tab);
      }
      break;
    case Banner:
      widget = MakeBanner();
      break;
    case Group: {
      widget = gtk_frame_new(Plain(caption).c_str());
      gtk_container_add(GTK_CONTAINER(widget), Pack(PanelChildrenOf(row), kGroupBorder, kLineSpacing));
      break;
    }
    case Label:
      widget = HasAccelerator(caption) ? gtk_label_new_with_mnemonic(GtkMnemonic(caption).c_str())
                                       : gtk_label_new(Plain(caption).c_str());
      gtk_label_set_xalign(GTK_LABEL(widget), control.Placement & kPlaceAlignRight ? 1.0f : 0.0f);
      break;
    case CheckBox:
      widget = gtk_check_button_new_with_mnemonic(GtkMnemonic(caption).c_str());
      g_signal_connect(widget, "toggled", G_CALLBACK(OnToggled), this);
      break;
    case RadioButton:
      widget = MakeRadio(row, GtkMnemonic(caption));
      break;
    case Button:
      widget = gtk_button_new_with_mnemonic(GtkMnemonic(caption).c_str());
      g_signal_connect(widget, "clicked", G_CALLBACK(OnClicked), this);
      break;
    case SpinEdit: {
      // The range comes from the model's rule for the binding. The signal is connected only after
      // the widget has its range, so setting it up reports no change.
      const auto [low, high] = TSettingsPanelModel::Range(control.Binding);
      widget = gtk_spin_button_new_with_range(low, high, 1);
      g_signal_connect(widget, "value-changed", G_CALLBACK(OnValueChanged), this);
      break;
    }
    case TrackBar: {
      const auto [low, high] = TSettingsPanelModel::Range(control.Binding);
      widget = gtk_scale_new_with_range(GTK_ORIENTATION_HORIZONTAL, low, high, 1);
      gtk_scale_set_draw_value(GTK_SCALE(widget), FALSE);
      // One mark for each whole value, both ends included: a range of 0 to 5 gets six.
      for (int mark = low; mark <= high; ++mark) gtk_scale_add_mark(GTK_SCALE(widget), mark, GTK_POS_BOTTOM, nullptr);
      g_signal_connect(widget, "value-changed", G_CALLBACK(OnValueChanged), this);
      break;
    }
    case CheckList:
      widget = MakeCheckList(row);
      break;
    case Preview: {
      widget = gtk_frame_new(nullptr);
      gtk_frame_set_shadow_type(GTK_FRAME(widget), GTK_SHADOW_IN);
      gtk_widget_set_halign(widget, GTK_ALIGN_CENTER);
      // The row's widget is the frame, so hiding and disabling act on that, while the surface
      // keeps the drawing area inside it. The signal's data is the FPreview member, which outlives
      // the window because the destructor destroys the window first.
      FPreview.Area = gtk_drawing_area_new();
      gtk_widget_set_name(FPreview.Area, control.Name);
      gtk_widget_set_size_request(FPreview.Area, kPreviewWidth, kPreviewHeight);
      g_signal_connect(FPreview.Area, "draw", G_CALLBACK(OnPreviewDraw), &FPreview);
      gtk_container_add(GTK_CONTAINER(widget), FPreview.Area);
      break;
    }
  }
  if (!widget) return nullptr;
  gtk_widget_set_name(widget, control.Name);
  // The tag goes on the widget whose signals were connected above; until it is there, RowOf finds
  // no row and the handlers return. For the effect list the outer scrolled window is tagged and
  // stored, and the list itself is reached through FEffectList.
  SetRow(widget, row);
  FWidgets[row] = widget;
  return widget;
}

GtkWidget* TGtkConfigView::MakeRadio(size_t row, const std::string& label) {
  // A reference into the map, so that the first radio button of a group stores the hidden member
  // for the later ones to join. Three buttons with the same binding value make a GTK group of
  // four.
  GtkWidget*& none = FRadioNone[ControlOf(row).Binding.Value];
  if (!none) none = gtk_radio_button_new(nullptr);
  GtkWidget* radio = gtk_radio_button_new_with_mnemonic_from_widget(GTK_RADIO_BUTTON(none), label.c_str());
  g_signal_connect(radio, "toggled", G_CALLBACK(OnToggled), this);
  return radio;
}

GtkWidget* TGtkConfigView::MakeCheckList(size_t row) {
  // Its rows are the effects the model shows, filled by Refresh.
  FEffectStore = gtk_list_store_new(2, G_TYPE_BOOLEAN, G_TYPE_STRING);
  // Forgotten together with the old rows, so that ShowEffects sees a difference from the model's
  // effects and fills the new store.
  FShownEffects.clear();
  FEffectList = gtk_tree_view_new_with_model(GTK_TREE_MODEL(FEffectStore));
  // The tree view holds its own reference, so the store now lives as long as the view does.
  // FEffectStore is a borrowed pointer from here on, which is why Show resets it with the window.
  g_object_unref(FEffectStore);
  gtk_widget_set_name(FEffectList, ControlOf(row).Name);
  gtk_tree_view_set_headers_visible(GTK_TREE_VIEW(FEffectList), FALSE);
  GtkCellRenderer* tick = gtk_cell_renderer_toggle_new();
  // GTK's toggle cell does not change the store when clicked; the tick changes only once
  // OnEffectTicked has told the model and Refresh has written the answer back.
  g_signal_connect(tick, "toggled", G_CALLBACK(OnEffectTicked), this);
  gtk_tree_view_insert_column_with_attributes(GTK_TREE_VIEW(FEffectList), -1, "", tick, "active", 0, nullptr);
  gtk_tree_view_insert_column_with_attributes(GTK_TREE_VIEW(FEffectList), -1, "", gtk_cell_renderer_text_new(),
                                              "text", 1, nullptr);
  g_signal_connect(gtk_tree_view_get_selection(GTK_TREE_VIEW(FEffectList)), "changed", G_CALLBACK(OnEffectSelected),
                   this);
  g_signal_connect(FEffectList, "button-press-event", G_CALLBACK(OnEffectPressed), this);
  GtkWidget* scroll = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroll), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(scroll), GTK_SHADOW_IN);
  // Its designed size in GTK's font, so that as many rows show.
  const TPanelRect& r = FRects[row];
  // Multiplied before dividing, so that the whole-number division loses less. With a measured unit
  // 1.25 times the design's, a width of 200 becomes 250.
  gtk_widget_set_size_request(scroll, r.Width * FBaseX100 / (kDesignBaseUnitX * 100),
                              r.Height * FBaseY100 / (kDesignBaseUnitY * 100));
  gtk_container_add(GTK_CONTAINER(scroll), FEffectList);
  return scroll;
}

GtkWidget* TGtkConfigView::MakeBanner() {
  // The package's picture, centred in a lowered frame.
  const std::optional<size_t> row = PanelControlIndex("PanelWebBanner");
  GtkWidget* frame = gtk_frame_new(nullptr);
  gtk_frame_set_shadow_type(GTK_FRAME(frame), GTK_SHADOW_IN);
  gtk_widget_set_halign(frame, GTK_ALIGN_CENTER);
  // A GTK image has no window of its own to receive clicks or carry a cursor, so it is put in an
  // event box that has one.
  GtkWidget* eventBox = gtk_event_box_new();
  GtkWidget* image = gtk_image_new();
  if (GdkPixbuf* pixbuf = PixbufOf(FSpec.Banner)) {
    gtk_image_set_from_pixbuf(GTK_IMAGE(image), pixbuf);
    g_object_unref(pixbuf);
  }
  if (row) gtk_widget_set_size_request(eventBox, FRects[*row].Width, FRects[*row].Height);
  gtk_container_add(GTK_CONTAINER(eventBox), image);
  gtk_container_add(GTK_CONTAINER(frame), eventBox);
  g_signal_connect(eventBox, "button-press-event", G_CALLBACK(OnBannerPressed), this);
  if (FSpec.Layout.BannerHandCursor) g_signal_connect(eventBox, "realize", G_CALLBACK(OnHandCursor), nullptr);
  return frame;
}

// Copies the model into each widget that exists and works out anew which are enabled. Does nothing
// before the panel is built. Setting a widget emits the same signal as a user's change, so
// FUpdating stays true until the end and the handlers ignore those signals.
void TGtkConfigView::Refresh() {
  if (!FWindow || !FModel) return;
  FUpdating = true;
  const TSettingsPanelModel& model = *FModel;
  std::map<TPanelValue, bool> anyOn;
  for (size_t row = 0; row < FWidgets.size(); ++row) {
    GtkWidget* widget = FWidgets[row];
    if (!widget) continue;
    const TPanelControl& control = ControlOf(row);
    switch (control.Kind) {
      case CheckBox:
      case RadioButton:
        // A radio button that is off in the model is left alone: GTK turns it off when another
        // member of its group goes on. Only a check box is switched off directly.
        if (model.IsOn(control.Binding)) {
          gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(widget), TRUE);
          anyOn[control.Binding.Value] = true;
        } else if (control.Kind == CheckBox) {
          gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(widget), FALSE);
        }
        break;
      case SpinEdit:
        gtk_spin_button_set_value(GTK_SPIN_BUTTON(widget), model.Value(control.Binding));
        break;
      case TrackBar:
        gtk_range_set_value(GTK_RANGE(widget), model.Value(control.Binding));
        break;
      default:
        break;
    }
    gtk_widget_set_sensitive(widget, PanelControlEnabled(control, FSpec.Layout, model));
  }
  // Has to wait for the end of the loop, when it is known which groups have a choice. Turning on
  // the hidden member of a group without one clears its visible buttons.
  for (const auto& [family, none] : FRadioNone)
    if (!anyOn[family]) gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(none), TRUE);
  if (FEffectStore) ShowEffects(model.Effects());
  FUpdating = false;
}

// Called from Refresh with FUpdating set, so that clearing the rows and selecting one again does
// not reach the model as a user's selection. If the selected effect is no longer shown, no row is
// selected.
void TGtkConfigView::ShowEffects(const TCheckListModel& effects) {
  // The rows anew when the model shows other effects, the selection kept where it still shows.
  if (effects.ShownRows() != FShownEffects) {
    FShownEffects = effects.ShownRows();
    gtk_list_store_clear(FEffectStore);
    for (int32_t effect : FShownEffects) {
      GtkTreeIter iter;
      gtk_list_store_append(FEffectStore, &iter);
      // An effect number outside the name list still gets its row, so that list positions and
      // FShownEffects stay in step.
      const std::string& name = size_t(effect) < FSpec.EffectNames.size() ? FSpec.EffectNames[size_t(effect)] : "";
      gtk_list_store_set(FEffectStore, &iter, 0, FALSE, 1, GtkText(name).c_str(), -1);
    }
    const auto selected = std::find(FShownEffects.begin(), FShownEffects.end(), effects.ItemIndex());
    if (selected != FShownEffects.end()) {
      GtkTreePath* path = gtk_tree_path_new_from_indices(int(selected - FShownEffects.begin()), -1);
      gtk_tree_selection_select_path(gtk_tree_view_get_selection(GTK_TREE_VIEW(FEffectList)), path);
      gtk_tree_view_scroll_to_cell(GTK_TREE_VIEW(FEffectList), path, nullptr, FALSE, 0, 0);
      gtk_tree_path_free(path);
    }
  }
  GtkTreeIter iter;
  size_t row = 0;
  // The ticks are written on each call, whether or not the rows were made anew, since new rows
  // start unticked and a tick can change without changing which effects are shown.
  for (gboolean valid = gtk_tree_model_get_iter_first(GTK_TREE_MODEL(FEffectStore), &iter);
       valid && row < FShownEffects.size(); valid = gtk_tree_model_iter_next(GTK_TREE_MODEL(FEffectStore), &iter), ++row)
    gtk_list_store_set(FEffectStore, &iter, 0, effects.Checked(FShownEffects[row]) ? TRUE : FALSE, -1);
}

void TGtkConfigView::Hide() { SetShown(false); }

void TGtkConfigView::SetShown(bool shown) {
  if (!FWindow) return;
  if (shown) gtk_window_present(GTK_WINDOW(FWindow));
  else gtk_widget_hide(FWindow);
}

// Gives the effect's number in the model, not its place in the list, or -1 with no list or no
// selection. With effects 2, 5 and 9 shown, the second row gives 5.
int32_t TGtkConfigView::SelectedEffectRow() {
  if (!FEffectList) return -1;
  GtkTreeModel* model = nullptr;
  GtkTreeIter iter;
  if (!gtk_tree_selection_get_selected(gtk_tree_view_get_selection(GTK_TREE_VIEW(FEffectList)), &model, &iter))
    return -1;
  GtkTreePath* path = gtk_tree_model_get_path(model, &iter);
  // The indices belong to the path, so the row is read before the path is freed.
  const int32_t row = gtk_tree_path_get_indices(path)[0];
  gtk_tree_path_free(path);
  // The effect the row shows.
  return row >= 0 && size_t(row) < FShownEffects.size() ? FShownEffects[size_t(row)] : -1;
}

// ---- What the widgets report ----

void TGtkConfigView::OnToggled(GtkToggleButton* button, gpointer data) {
  auto& view = *static_cast<TGtkConfigView*>(data);
  const std::optional<size_t> row = RowOf(button);
  if (view.FUpdating || !view.FModel || !row) return;
  // A radio button going off is the other side of one going on, which reports itself.
  if (ControlOf(*row).Kind == RadioButton && !gtk_toggle_button_get_active(button)) return;
  if (view.FModel->Click(ControlOf(*row).Binding)) view.Refresh();
}

void TGtkConfigView::OnClicked(GtkButton* button, gpointer data) {
  auto& view = *static_cast<TGtkConfigView*>(data);
  const std::optional<size_t> row = RowOf(button);
  if (!row) return;
  const TPanelControl& control = ControlOf(*row);
  // The model changes before the event is posted, so the event's handler finds the new state. The
  // event is posted even when the click changes nothing in the model.
  if (view.FModel && view.FModel->Click(control.Binding)) view.Refresh();
  view.Post(control.Event);
}

void TGtkConfigView::OnValueChanged(GtkWidget* widget, gpointer data) {
  auto& view = *static_cast<TGtkConfigView*>(data);
  const std::optional<size_t> row = RowOf(widget);
  if (view.FUpdating || !view.FModel || !row) return;
  const double value = GTK_IS_SPIN_BUTTON(widget) ? gtk_spin_button_get_value_as_int(GTK_SPIN_BUTTON(widget))
                                                  : gtk_range_get_value(GTK_RANGE(widget));
  // The conversion cuts off the fraction, so adding 0.5 first rounds to the nearest whole for
  // values from 0 up: a scale at 2.6 gives 3, and a spin button's 7 stays 7.
  view.FModel->SetValue(ControlOf(*row).Binding, int32_t(value + 0.5));
}

void TGtkConfigView::OnEffectTicked(GtkCellRendererToggle*, gchar* path, gpointer data) {
  auto& view = *static_cast<TGtkConfigView*>(data);
  if (!view.FModel) return;
  // GTK passes the row as a text path, a single number in a flat list. With effects 0, 4 and 7
  // shown, "2" means effect 7. Refresh may then remove the row if the model no longer shows that
  // effect.
  const int row = std::atoi(path);
  if (row < 0 || size_t(row) >= view.FShownEffects.size()) return;
  TCheckListModel& effects = view.FModel->Effects();
  const int32_t effect = view.FShownEffects[size_t(row)];
  effects.SetChecked(effect, !effects.Checked(effect));
  view.Refresh();
}

gboolean TGtkConfigView::OnEffectPressed(GtkWidget*, GdkEventButton* event, gpointer data) {
  auto& view = *static_cast<TGtkConfigView*>(data);
  // A double click also sends its two ordinary presses, so the extra double-press event is passed
  // over.
  if (event->type != GDK_BUTTON_PRESS) return FALSE;
  // Any click in the list is its event, on the selected row too; it is raised once the list has
  // taken the click (and moved the selection).
  view.FEffectPressed = true;
  view.FLoop.Post([&view] {
    view.FEffectPressed = false;
    view.Post(TPanelEvent::EffectsClick);
  });
  // Lets the list handle the press next. Its selection change then runs OnEffectSelected with
  // FEffectPressed still true, which updates the model but posts nothing; the function posted
  // above clears the flag and raises the one event.
  return FALSE;
}

void TGtkConfigView::OnEffectSelected(GtkTreeSelection*, gpointer data) {
  auto& view = *static_cast<TGtkConfigView*>(data);
  if (view.FUpdating || !view.FModel) return;
  view.FModel->Effects().SetItemIndex(view.SelectedEffectRow());
  // The keyboard's moves are clicks too; a press raises its own.
  if (!view.FEffectPressed) view.Post(TPanelEvent::EffectsClick);
}

// The window's handler runs before the focused widget gets the key: TRUE keeps the key from it,
// FALSE passes it on.
gboolean TGtkConfigView::OnKey(GtkWidget* window, GdkEventKey* key, gpointer data) {
  auto& view = *static_cast<TGtkConfigView*>(data);
  if (key->keyval == GDK_KEY_Escape) {
    view.Post(TPanelEvent::CloseClick);
    return TRUE;
  }
  // Enter presses Close, the default button, unless a button has the focus and takes it itself.
  if (key->keyval == GDK_KEY_Return || key->keyval == GDK_KEY_KP_Enter) {
    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(window));
    // Check boxes and radio buttons are GTK buttons too, so Enter on one of them goes to it and
    // does not close the panel.
    if (focus && GTK_IS_BUTTON(focus)) return FALSE;
    view.Post(TPanelEvent::CloseClick);
    return TRUE;
  }
  return FALSE;
}

gboolean TGtkConfigView::OnDelete(GtkWidget*, GdkEvent*, gpointer data) {
  static_cast<TGtkConfigView*>(data)->Post(TPanelEvent::CloseClick);
  // TRUE stops GTK from destroying the window, which would leave FWindow and the widget pointers
  // pointing at nothing valid.
  return TRUE;  // the close sequence hides the window
}

gboolean TGtkConfigView::OnBannerPressed(GtkWidget*, GdkEventButton* event, gpointer data) {
  // Only the left button raises the event; presses of other buttons are taken and ignored.
  if (event->button == 1) static_cast<TGtkConfigView*>(data)->Post(TPanelEvent::BannerClick);
  return TRUE;
}

}  // namespace saver
