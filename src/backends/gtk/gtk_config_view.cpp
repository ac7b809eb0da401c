#include "backends/gtk/gtk_config_view.h"

#include <cstring>

#include "backends/linux/sdl_events.h"

namespace saver {

namespace {

constexpr const char* kControlKey = "saver-control";

// "&Mute sounds" as GTK writes accelerators: "_Mute sounds" ("&&" is a plain "&", "_" doubles).
std::string Mnemonic(const std::string& caption) {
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
  return out;
}

// A caption without its accelerator mark, for frames and page tabs.
std::string Plain(const std::string& caption) {
  std::string out;
  for (size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] == '&' && i + 1 < caption.size() && caption[i + 1] != '&') continue;
    out += caption[i];
  }
  return out;
}

struct TCheckControl {
  const char* Name;
  TPanelCheckBox Box;
};
constexpr TCheckControl kChecks[] = {
    {"cbDesktop", TPanelCheckBox::cbDesktop},
    {"cbLoop", TPanelCheckBox::cbLoop},
    {"cbMute", TPanelCheckBox::cbMute},
    {"cbShuffle", TPanelCheckBox::cbShuffle},
    {"cbPlayOneRandom", TPanelCheckBox::cbPlayOneRandom},
    {"cbExitMouseMove", TPanelCheckBox::cbExitMouseMove},
    {"cbExitMouseButton", TPanelCheckBox::cbExitMouseButton},
    {"cbExitKeyboard", TPanelCheckBox::cbExitKeyboard},
    {"cbExitEscape", TPanelCheckBox::cbExitEscape},
    {"cbDisableDualMonitor", TPanelCheckBox::cbDisableDualMonitor},
};
constexpr std::pair<const char*, TOrderButton> kOrders[] = {
    {"rbSequential", TOrderButton::rbSequential}, {"rbRandom", TOrderButton::rbRandom}, {"rbMixed", TOrderButton::rbMixed}};
constexpr std::pair<const char*, TSizeButton> kSizes[] = {{"rbSizeResize", TSizeButton::rbSizeResize},
                                                          {"rbSizeResizeBig", TSizeButton::rbSizeResizeBig},
                                                          {"rbSizeStretch", TSizeButton::rbSizeStretch},
                                                          {"rbSizeNone", TSizeButton::rbSizeNone}};
constexpr std::pair<const char*, TPositionButton> kPositions[] = {{"rbPosCenter", TPositionButton::rbPosCenter},
                                                                  {"rbPosRandom", TPositionButton::rbPosRandom}};

TGtkConfigView* ViewOf(gpointer data) { return static_cast<TGtkConfigView*>(data); }
std::string NameOf(GtkWidget* widget) {
  const char* name = static_cast<const char*>(g_object_get_data(G_OBJECT(widget), kControlKey));
  return name ? name : "";
}

// A user's click on a check box or a radio button (a radio reports its release too: ignored).
void OnToggled(GtkToggleButton* button, gpointer data) {
  TGtkConfigView& view = *ViewOf(data);
  if (view.Updating() || !view.Model()) return;
  const std::string name = NameOf(GTK_WIDGET(button));
  const bool active = gtk_toggle_button_get_active(button);
  TSettingsPanelModel& model = *view.Model();
  for (const TCheckControl& c : kChecks)
    if (name == c.Name) model.Click(c.Box);
  if (active) {
    for (const auto& [n, b] : kOrders)
      if (name == n) model.Click(b);
    for (const auto& [n, b] : kSizes)
      if (name == n) model.Click(b);
    for (const auto& [n, b] : kPositions)
      if (name == n) model.Click(b);
    if (name == "rbPlayBuiltIn") model.SetPlayMyOwn(false);
    if (name == "rbPlayMyOwn") model.SetPlayMyOwn(true);
  }
  view.UserChanged();
}

void OnButton(GtkButton* button, gpointer data) {
  TGtkConfigView& view = *ViewOf(data);
  const std::string name = NameOf(GTK_WIDGET(button));
  TConfigPanelEvents& events = view.Events();
  if (name == "btnAbout") view.Post(events.AboutClick);
  if (name == "btnWebsite") view.Post(events.WebsiteClick);
  if (name == "btnClose") view.Post(events.CloseClick);
  if (name == "btnPlaylistEditor") view.Post(events.PlaylistEditorClick);
  if (name == "btnSelectAll" && view.Model()) {
    view.Model()->btnSelectAllClick();
    view.UserChanged();
  }
  if (name == "btnSelectNone" && view.Model()) {
    view.Model()->btnSelectNoneClick();
    view.UserChanged();
  }
}

gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer data) {
  ViewOf(data)->Post(ViewOf(data)->Events().CloseClick);
  return TRUE;  // the close sequence hides the window
}

gboolean OnKey(GtkWidget* window, GdkEventKey* key, gpointer data) {
  TGtkConfigView& view = *ViewOf(data);
  if (key->keyval == GDK_KEY_Escape) {
    view.Post(view.Events().CloseClick);
    return TRUE;
  }
  // Enter presses Close, the default button, unless a button has the focus and takes it itself.
  if (key->keyval == GDK_KEY_Return || key->keyval == GDK_KEY_KP_Enter) {
    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(window));
    if (focus && GTK_IS_BUTTON(focus)) return FALSE;
    view.Post(view.Events().CloseClick);
    return TRUE;
  }
  return FALSE;
}

gboolean OnPreviewDraw(GtkWidget*, cairo_t* cr, gpointer data) {
  static_cast<TGtkPreviewSurface*>(data)->Paint(cr);
  return TRUE;
}

gboolean OnBannerPress(GtkWidget*, GdkEventButton* event, gpointer data) {
  if (event->button == 1) ViewOf(data)->Post(ViewOf(data)->Events().BannerClick);
  return TRUE;
}

void OnHandCursor(GtkWidget* widget, gpointer) {
  GdkCursor* cursor = gdk_cursor_new_from_name(gtk_widget_get_display(widget), "pointer");
  gdk_window_set_cursor(gtk_widget_get_window(widget), cursor);
  if (cursor) g_object_unref(cursor);
}

GdkPixbuf* PixbufOf(const TBitmap32& bitmap) {
  if (bitmap.Width() <= 0 || bitmap.Height() <= 0) return nullptr;
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, bitmap.Width(), bitmap.Height());
  const int stride = gdk_pixbuf_get_rowstride(pixbuf);
  guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
  for (int32_t y = 0; y < bitmap.Height(); ++y) {
    const TColor32* row = bitmap.ScanLine(y);
    guchar* out = pixels + size_t(y) * size_t(stride);
    for (int32_t x = 0; x < bitmap.Width(); ++x) {
      out[3 * x] = guchar(row[x] >> 16);
      out[3 * x + 1] = guchar(row[x] >> 8);
      out[3 * x + 2] = guchar(row[x]);
    }
  }
  return pixbuf;
}

GtkWidget* Box(GtkOrientation orientation, int spacing, int border = 0) {
  GtkWidget* box = gtk_box_new(orientation, spacing);
  gtk_container_set_border_width(GTK_CONTAINER(box), guint(border));
  return box;
}

}  // namespace

// ---- The preview's surface ----

void TGtkPreviewSurface::SetSize(int32_t width, int32_t height) {
  TMemorySurface::SetSize(width, height);
  if (Area) gtk_widget_set_size_request(Area, width, height);
}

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

TGtkConfigView::~TGtkConfigView() {
  if (FWindow) gtk_widget_destroy(FWindow);
  FSdlEvents.SetForeignPoll(nullptr);
}

bool TGtkConfigView::StartGtk() {
  if (FStarted) return true;
  if (!gtk_init_check(nullptr, nullptr)) return false;
  FStarted = true;
  FPoll = std::make_unique<TGlibPoll>();
  FSdlEvents.SetForeignPoll(FPoll.get());
  return true;
}

void TGtkConfigView::Post(const std::function<void()>& event) {
  if (event) FLoop.Post(event);
}

void TGtkConfigView::UserChanged() { Refresh(); }

GtkWidget* TGtkConfigView::Caption(const char* control, GtkWidget* (*make)(const gchar*)) {
  auto found = FSpec.Captions.find(control);
  const std::string caption = found == FSpec.Captions.end() ? std::string(control) : found->second;
  GtkWidget* widget = make(Mnemonic(caption).c_str());
  g_object_set_data(G_OBJECT(widget), kControlKey, const_cast<char*>(control));
  gtk_widget_set_name(widget, control);
  FControls[control] = widget;
  if (GTK_IS_TOGGLE_BUTTON(widget)) g_signal_connect(widget, "toggled", G_CALLBACK(OnToggled), this);
  else if (GTK_IS_BUTTON(widget)) g_signal_connect(widget, "clicked", G_CALLBACK(OnButton), this);
  return widget;
}

GtkWidget* TGtkConfigView::Frame(const char* control, GtkWidget* child) {
  auto found = FSpec.Captions.find(control);
  GtkWidget* frame = gtk_frame_new(Plain(found == FSpec.Captions.end() ? control : found->second).c_str());
  gtk_widget_set_name(frame, control);
  FControls[control] = frame;
  gtk_container_set_border_width(GTK_CONTAINER(child), 6);
  gtk_container_add(GTK_CONTAINER(frame), child);
  return frame;
}

GtkWidget* TGtkConfigView::Radio(const char* control, GtkWidget* groupOf) {
  const std::string label = Mnemonic(FSpec.Captions[control]);
  GtkWidget* radio = groupOf ? gtk_radio_button_new_with_mnemonic_from_widget(GTK_RADIO_BUTTON(groupOf), label.c_str())
                             : gtk_radio_button_new_with_mnemonic(nullptr, label.c_str());
  g_object_set_data(G_OBJECT(radio), kControlKey, const_cast<char*>(control));
  gtk_widget_set_name(radio, control);
  FControls[control] = radio;
  g_signal_connect(radio, "toggled", G_CALLBACK(OnToggled), this);
  return radio;
}

GtkWidget* TGtkConfigView::BuildGeneral() {
  GtkWidget* page = Box(GTK_ORIENTATION_VERTICAL, 8, 8);
  GtkWidget* duration = Box(GTK_ORIENTATION_HORIZONTAL, 6);
  GtkWidget* label = Caption("Label12", gtk_label_new_with_mnemonic);
  FSeconds = gtk_spin_button_new_with_range(TSettingsPanelModel::kSecondsMin, TSettingsPanelModel::kSecondsMax, 1);
  gtk_widget_set_name(FSeconds, "edSeconds");
  gtk_label_set_mnemonic_widget(GTK_LABEL(label), FSeconds);
  g_signal_connect(FSeconds, "value-changed", G_CALLBACK(+[](GtkSpinButton* spin, gpointer data) {
                     TGtkConfigView& view = *ViewOf(data);
                     if (view.Updating() || !view.Model()) return;
                     view.Model()->SetSeconds(gtk_spin_button_get_value_as_int(spin));
                   }),
                   this);
  gtk_box_pack_start(GTK_BOX(duration), label, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(duration), FSeconds, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(duration), Caption("Label13", gtk_label_new), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(page), Frame("GroupBox3", duration), FALSE, FALSE, 0);

  GtkWidget* order = Box(GTK_ORIENTATION_VERTICAL, 2);
  // A hidden member of the group stands for "none selected", which GTK's radios cannot show.
  FOrderNone = gtk_radio_button_new(nullptr);
  GtkWidget* previous = FOrderNone;
  for (const char* name : {"rbSequential", "rbRandom", "rbMixed"}) {
    previous = Radio(name, previous);
    gtk_box_pack_start(GTK_BOX(order), previous, FALSE, FALSE, 0);
  }
  gtk_box_pack_start(GTK_BOX(page), Frame("gbOrder", order), FALSE, FALSE, 0);

  GtkWidget* startup = Box(GTK_ORIENTATION_VERTICAL, 2);
  gtk_box_pack_start(GTK_BOX(startup), Caption("cbDesktop", gtk_check_button_new_with_mnemonic), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(page), Frame("GroupBox2", startup), FALSE, FALSE, 0);
  return page;
}

GtkWidget* TGtkConfigView::BuildPosition() {
  GtkWidget* page = Box(GTK_ORIENTATION_VERTICAL, 8, 8);
  GtkWidget* size = Box(GTK_ORIENTATION_VERTICAL, 2);
  GtkWidget* previous = nullptr;
  for (const char* name : {"rbSizeResize", "rbSizeResizeBig", "rbSizeStretch", "rbSizeNone"}) {
    previous = Radio(name, previous);
    gtk_box_pack_start(GTK_BOX(size), previous, FALSE, FALSE, 0);
  }
  GtkWidget* note = Caption("Label37", gtk_label_new);
  gtk_widget_set_halign(note, GTK_ALIGN_START);
  gtk_box_pack_start(GTK_BOX(size), note, FALSE, FALSE, 4);
  gtk_box_pack_start(GTK_BOX(page), Frame("gbSize", size), FALSE, FALSE, 0);

  GtkWidget* position = Box(GTK_ORIENTATION_VERTICAL, 2);
  previous = nullptr;
  for (const char* name : {"rbPosCenter", "rbPosRandom"}) {
    previous = Radio(name, previous);
    gtk_box_pack_start(GTK_BOX(position), previous, FALSE, FALSE, 0);
  }
  FPositionGroup = Frame("gbPosition", position);
  gtk_box_pack_start(GTK_BOX(page), FPositionGroup, FALSE, FALSE, 0);
  return page;
}

GtkWidget* TGtkConfigView::BuildEffects() {
  GtkWidget* page = Box(GTK_ORIENTATION_VERTICAL, 8, 8);
  GtkWidget* selection = Box(GTK_ORIENTATION_HORIZONTAL, 8);
  FEffectStore = gtk_list_store_new(2, G_TYPE_BOOLEAN, G_TYPE_STRING);
  for (const std::string& name : FSpec.EffectNames) {
    GtkTreeIter iter;
    gtk_list_store_append(FEffectStore, &iter);
    gtk_list_store_set(FEffectStore, &iter, 0, FALSE, 1, name.c_str(), -1);
  }
  FEffectList = gtk_tree_view_new_with_model(GTK_TREE_MODEL(FEffectStore));
  gtk_widget_set_name(FEffectList, "lbEffects");
  gtk_tree_view_set_headers_visible(GTK_TREE_VIEW(FEffectList), FALSE);
  GtkCellRenderer* toggle = gtk_cell_renderer_toggle_new();
  g_signal_connect(toggle, "toggled", G_CALLBACK(+[](GtkCellRendererToggle*, gchar* path, gpointer data) {
                     TGtkConfigView& view = *ViewOf(data);
                     if (!view.Model()) return;
                     const int row = std::atoi(path);
                     TCheckListModel& effects = view.Model()->Effects();
                     if (row < 0 || row >= effects.Count()) return;
                     effects.SetChecked(row, !effects.Checked(row));
                     view.UserChanged();
                     view.Post(view.Events().EffectsClick);
                   }),
                   this);
  gtk_tree_view_insert_column_with_attributes(GTK_TREE_VIEW(FEffectList), -1, "", toggle, "active", 0, nullptr);
  gtk_tree_view_insert_column_with_attributes(GTK_TREE_VIEW(FEffectList), -1, "", gtk_cell_renderer_text_new(),
                                              "text", 1, nullptr);
  g_signal_connect(gtk_tree_view_get_selection(GTK_TREE_VIEW(FEffectList)), "changed",
                   G_CALLBACK(+[](GtkTreeSelection*, gpointer data) {
                     TGtkConfigView& view = *ViewOf(data);
                     if (view.Updating() || !view.Model()) return;
                     view.Model()->Effects().SetItemIndex(view.SelectedEffectRow());
                     view.Post(view.Events().EffectsClick);
                   }),
                   this);
  GtkWidget* scroll = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroll), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(scroll), GTK_SHADOW_IN);
  gtk_widget_set_size_request(scroll, 230, 190);
  gtk_container_add(GTK_CONTAINER(scroll), FEffectList);
  gtk_box_pack_start(GTK_BOX(selection), scroll, TRUE, TRUE, 0);

  GtkWidget* side = Box(GTK_ORIENTATION_VERTICAL, 6);
  gtk_box_pack_start(GTK_BOX(side), Caption("btnSelectAll", gtk_button_new_with_mnemonic), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(side), Caption("btnSelectNone", gtk_button_new_with_mnemonic), FALSE, FALSE, 0);
  GtkWidget* previewFrame = gtk_frame_new(nullptr);
  gtk_frame_set_shadow_type(GTK_FRAME(previewFrame), GTK_SHADOW_IN);
  FPreview.Area = gtk_drawing_area_new();
  gtk_widget_set_name(FPreview.Area, "ImgPreviewTrans");
  gtk_widget_set_size_request(FPreview.Area, kPreviewWidth, kPreviewHeight);
  g_signal_connect(FPreview.Area, "draw", G_CALLBACK(OnPreviewDraw), &FPreview);
  gtk_container_add(GTK_CONTAINER(previewFrame), FPreview.Area);
  gtk_widget_set_halign(previewFrame, GTK_ALIGN_CENTER);
  gtk_box_pack_end(GTK_BOX(side), previewFrame, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(selection), side, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(page), Frame("GroupBox9", selection), TRUE, TRUE, 0);

  GtkWidget* speed = Box(GTK_ORIENTATION_HORIZONTAL, 6);
  FSpeed = gtk_scale_new_with_range(GTK_ORIENTATION_HORIZONTAL, TSettingsPanelModel::kEffectSpeedMin,
                                    TSettingsPanelModel::kEffectSpeedMax, 1);
  gtk_widget_set_name(FSpeed, "tbEffectSpeed");
  gtk_scale_set_draw_value(GTK_SCALE(FSpeed), FALSE);
  for (int mark = TSettingsPanelModel::kEffectSpeedMin; mark <= TSettingsPanelModel::kEffectSpeedMax; ++mark)
    gtk_scale_add_mark(GTK_SCALE(FSpeed), mark, GTK_POS_BOTTOM, nullptr);
  g_signal_connect(FSpeed, "value-changed", G_CALLBACK(+[](GtkRange* range, gpointer data) {
                     TGtkConfigView& view = *ViewOf(data);
                     if (view.Updating() || !view.Model()) return;
                     view.Model()->SetEffectSpeed(int32_t(gtk_range_get_value(range) + 0.5));
                   }),
                   this);
  gtk_box_pack_start(GTK_BOX(speed), Caption("Label16", gtk_label_new), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(speed), FSpeed, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(speed), Caption("Label26", gtk_label_new), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(page), Frame("GroupBox6", speed), FALSE, FALSE, 0);
  return page;
}

GtkWidget* TGtkConfigView::BuildSound() {
  GtkWidget* page = Box(GTK_ORIENTATION_VERTICAL, 8, 8);
  GtkWidget* general = Box(GTK_ORIENTATION_VERTICAL, 2);
  gtk_box_pack_start(GTK_BOX(general), Caption("cbMute", gtk_check_button_new_with_mnemonic), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(page), Frame("GroupBox10", general), FALSE, FALSE, 0);

  GtkWidget* playlist = Box(GTK_ORIENTATION_VERTICAL, 2);
  FPlayBuiltIn = Radio("rbPlayBuiltIn", nullptr);
  FPlayMyOwn = Radio("rbPlayMyOwn", FPlayBuiltIn);
  GtkWidget* own = Box(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_box_pack_start(GTK_BOX(own), FPlayMyOwn, FALSE, FALSE, 0);
  gtk_box_pack_end(GTK_BOX(own), Caption("btnPlaylistEditor", gtk_button_new_with_mnemonic), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(playlist), FPlayBuiltIn, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(playlist), own, FALSE, FALSE, 0);
  for (const char* name : {"cbLoop", "cbShuffle", "cbPlayOneRandom"})
    gtk_box_pack_start(GTK_BOX(playlist), Caption(name, gtk_check_button_new_with_mnemonic), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(page), Frame("gbPlaylist", playlist), FALSE, FALSE, 0);
  return page;
}

GtkWidget* TGtkConfigView::BuildBehavior() {
  GtkWidget* page = Box(GTK_ORIENTATION_VERTICAL, 8, 8);
  GtkWidget* exits = Box(GTK_ORIENTATION_VERTICAL, 2);
  for (const char* name : {"cbExitMouseMove", "cbExitMouseButton", "cbExitKeyboard", "cbExitEscape"})
    gtk_box_pack_start(GTK_BOX(exits), Caption(name, gtk_check_button_new_with_mnemonic), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(page), Frame("GroupBox12", exits), FALSE, FALSE, 0);
  GtkWidget* dual = Box(GTK_ORIENTATION_VERTICAL, 2);
  gtk_box_pack_start(GTK_BOX(dual), Caption("cbDisableDualMonitor", gtk_check_button_new_with_mnemonic), FALSE, FALSE,
                     0);
  gtk_box_pack_start(GTK_BOX(page), Frame("gbDualMonitor", dual), FALSE, FALSE, 0);
  return page;
}

void TGtkConfigView::Show(const TConfigPanelSpec& spec, TSettingsPanelModel& model, TConfigPanelEvents events) {
  FSpec = spec;
  FModel = &model;
  FEvents = std::move(events);
  if (!StartGtk()) throw std::runtime_error("the configuration panel cannot open its window");
  if (FWindow) gtk_widget_destroy(FWindow);
  FControls.clear();

  FWindow = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(FWindow), spec.Title.empty() ? "Screen Saver" : spec.Title.c_str());
  gtk_window_set_resizable(GTK_WINDOW(FWindow), FALSE);
  gtk_window_set_position(GTK_WINDOW(FWindow), GTK_WIN_POS_CENTER);
  gtk_window_set_type_hint(GTK_WINDOW(FWindow), GDK_WINDOW_TYPE_HINT_DIALOG);
  g_signal_connect(FWindow, "delete-event", G_CALLBACK(OnDelete), this);
  g_signal_connect(FWindow, "key-press-event", G_CALLBACK(OnKey), this);

  GtkWidget* content = Box(GTK_ORIENTATION_VERTICAL, 0);
  gtk_container_add(GTK_CONTAINER(FWindow), content);
  GtkWidget* banner = nullptr;
  if (spec.Layout.BannerVisible) {
    // The banner strip: the package's picture, centred in a lowered frame.
    GtkWidget* frame = gtk_frame_new(nullptr);
    gtk_frame_set_shadow_type(GTK_FRAME(frame), GTK_SHADOW_IN);
    GtkWidget* eventBox = gtk_event_box_new();
    gtk_widget_set_name(eventBox, "imgBanner");
    GtkWidget* image = gtk_image_new();
    if (GdkPixbuf* pixbuf = PixbufOf(spec.Banner)) {
      gtk_image_set_from_pixbuf(GTK_IMAGE(image), pixbuf);
      g_object_unref(pixbuf);
    }
    gtk_widget_set_size_request(eventBox, 470, 62);
    gtk_container_add(GTK_CONTAINER(eventBox), image);
    gtk_container_add(GTK_CONTAINER(frame), eventBox);
    g_signal_connect(eventBox, "button-press-event", G_CALLBACK(OnBannerPress), this);
    if (spec.Layout.BannerHandCursor) g_signal_connect(eventBox, "realize", G_CALLBACK(OnHandCursor), nullptr);
    banner = Box(GTK_ORIENTATION_HORIZONTAL, 0, 4);
    gtk_widget_set_halign(frame, GTK_ALIGN_CENTER);
    gtk_box_pack_start(GTK_BOX(banner), frame, TRUE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(content), banner, FALSE, FALSE, 0);
  }

  GtkWidget* row = Box(GTK_ORIENTATION_HORIZONTAL, 10, 10);
  gtk_box_pack_start(GTK_BOX(content), row, TRUE, TRUE, 0);
  GtkWidget* notebook = gtk_notebook_new();
  gtk_widget_set_name(notebook, "PageControl");
  struct TPage {
    const char* Name;
    GtkWidget* Widget;
  } const pages[] = {{"tsGeneral", BuildGeneral()},
                     {"tsPosition", BuildPosition()},
                     {"tsEffects", BuildEffects()},
                     {"tsSound", BuildSound()},
                     {"tsBehavior", BuildBehavior()}};
  for (int i = 0; i < kPanelPageCount; ++i) {
    if (!spec.Layout.PageVisible[size_t(i)]) continue;
    GtkWidget* tab = gtk_label_new_with_mnemonic(Mnemonic(FSpec.Captions[pages[i].Name]).c_str());
    gtk_widget_set_name(pages[i].Widget, pages[i].Name);
    FControls[pages[i].Name] = pages[i].Widget;
    gtk_notebook_append_page(GTK_NOTEBOOK(notebook), pages[i].Widget, tab);
  }
  gtk_box_pack_start(GTK_BOX(row), notebook, TRUE, TRUE, 0);

  GtkWidget* buttons = Box(GTK_ORIENTATION_VERTICAL, 6);
  gtk_box_pack_start(GTK_BOX(buttons), Caption("btnAbout", gtk_button_new_with_mnemonic), FALSE, FALSE, 0);
  GtkWidget* website = Caption("btnWebsite", gtk_button_new_with_mnemonic);
  gtk_box_pack_start(GTK_BOX(buttons), website, FALSE, FALSE, 0);
  GtkWidget* close = Caption("btnClose", gtk_button_new_with_mnemonic);
  gtk_widget_set_can_default(close, TRUE);
  gtk_box_pack_end(GTK_BOX(buttons), close, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(row), buttons, FALSE, FALSE, 0);

  gtk_widget_show_all(content);
  gtk_widget_hide(FOrderNone);
  // What the package and the machine hide.
  const TConfigPanelLayout& layout = spec.Layout;
  gtk_widget_set_visible(website, layout.WebsiteVisible);
  for (const char* name : {"rbPlayBuiltIn", "rbPlayMyOwn", "btnPlaylistEditor"})
    gtk_widget_set_visible(FControls[name], layout.PlaylistChoiceVisible);
  for (const char* name : {"cbShuffle", "cbPlayOneRandom"})
    gtk_widget_set_visible(FControls[name], layout.ShuffleChoicesVisible);
  gtk_widget_set_sensitive(FPlayBuiltIn, layout.PlayBuiltInEnabled);
  gtk_widget_set_visible(FControls["gbDualMonitor"], layout.DualMonitorVisible);
  gtk_widget_grab_default(close);
  Refresh();
}

void TGtkConfigView::Refresh() {
  if (!FWindow || !FModel) return;
  FUpdating = true;
  const TSettingsPanelModel& model = *FModel;
  for (const TCheckControl& c : kChecks)
    if (GtkWidget* w = FControls[c.Name]) gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(w), model.Checked(c.Box));
  GtkWidget* order = FOrderNone;
  for (const auto& [name, button] : kOrders)
    if (model.OrderButton() == button) order = FControls[name];
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(order), TRUE);
  for (const auto& [name, button] : kSizes)
    if (model.SizeButton() == button) gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(FControls[name]), TRUE);
  for (const auto& [name, button] : kPositions)
    if (model.PositionButton() == button) gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(FControls[name]), TRUE);
  gtk_widget_set_sensitive(FPositionGroup, model.PositionEnabled());
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(model.PlayMyOwn() ? FPlayMyOwn : FPlayBuiltIn), TRUE);
  gtk_spin_button_set_value(GTK_SPIN_BUTTON(FSeconds), model.Seconds());
  gtk_range_set_value(GTK_RANGE(FSpeed), model.EffectSpeed());
  GtkTreeIter iter;
  int row = 0;
  for (gboolean valid = gtk_tree_model_get_iter_first(GTK_TREE_MODEL(FEffectStore), &iter); valid;
       valid = gtk_tree_model_iter_next(GTK_TREE_MODEL(FEffectStore), &iter), ++row)
    if (row < model.Effects().Count())
      gtk_list_store_set(FEffectStore, &iter, 0, model.Effects().Checked(row) ? TRUE : FALSE, -1);
  FUpdating = false;
}

void TGtkConfigView::Hide() { SetShown(false); }

void TGtkConfigView::SetShown(bool shown) {
  if (!FWindow) return;
  if (shown) gtk_window_present(GTK_WINDOW(FWindow));
  else gtk_widget_hide(FWindow);
}

int32_t TGtkConfigView::SelectedEffectRow() {
  if (!FEffectList) return -1;
  GtkTreeModel* model = nullptr;
  GtkTreeIter iter;
  if (!gtk_tree_selection_get_selected(gtk_tree_view_get_selection(GTK_TREE_VIEW(FEffectList)), &model, &iter))
    return -1;
  GtkTreePath* path = gtk_tree_model_get_path(model, &iter);
  const int32_t row = gtk_tree_path_get_indices(path)[0];
  gtk_tree_path_free(path);
  return row;
}

}  // namespace saver
