/*
 * Lets code call GTK by its usual names without linking to it. The toolkit's headers come first,
 * for types and declarations; one list of names then generates TGtkFunctions, with a pointer per
 * function, and the macros at the end turn each name into a lookup in the table GtkFunctions()
 * returns. The order matters, because once the macros exist they would rewrite the declarations as
 * well. A function newly needed has to be added both to the list and to the defines.
 */
#pragma once
// GTK 3 (with GLib, GDK and cairo), loaded when the configuration panel is first shown rather
// than with the program: the toolkit brings well over a hundred libraries, a good part of a
// second of every start, while most runs show the slideshow only. Files of this back end include
// this header instead of the toolkit's own: the calls below go through a table filled from the
// library. Without the library GtkFunctions() throws std::runtime_error saying so.
#include <glib.h>
#include <gtk/gtk.h>

// The list is expanded here to declare the slots and in gtk_api.cpp to look up the same names, so
// the two cannot drift apart. X(g_free) becomes a slot named g_free in the struct and a Bind with
// the string "g_free" in the loader. Binding stops at the first name that is not found and the
// whole table then counts as unavailable, so a name that only some installations of GTK 3 export
// takes the panel away on the others.
#define SAVER_GTK_FUNCTIONS(X) \
  X(cairo_image_surface_create_for_data) X(cairo_paint) X(cairo_set_source_surface) \
  X(cairo_surface_destroy) X(g_free) X(g_main_context_acquire) X(g_main_context_check) \
  X(g_main_context_default) X(g_main_context_dispatch) X(g_main_context_prepare) \
  X(g_main_context_query) X(g_main_context_release) X(g_markup_printf_escaped) \
  X(g_object_get_data) X(g_object_set_data) X(g_object_unref) X(g_signal_connect_data) \
  X(g_slist_free) X(g_type_check_instance_cast) X(g_type_check_instance_is_a) \
  X(gdk_cursor_new_from_name) X(gdk_pixbuf_get_pixels) X(gdk_pixbuf_get_rowstride) \
  X(gdk_pixbuf_new) X(gdk_window_set_cursor) X(gtk_box_get_type) X(gtk_box_new) \
  X(gtk_box_pack_end) X(gtk_box_pack_start) X(gtk_button_get_type) \
  X(gtk_button_new_from_icon_name) X(gtk_button_new_with_mnemonic) X(gtk_cell_renderer_text_new) \
  X(gtk_cell_renderer_toggle_new) X(gtk_check_button_new_with_mnemonic) X(gtk_container_add) \
  X(gtk_container_get_type) X(gtk_container_set_border_width) X(gtk_dialog_add_button) \
  X(gtk_dialog_get_content_area) X(gtk_dialog_get_type) X(gtk_dialog_new) X(gtk_dialog_run) \
  X(gtk_dialog_set_default_response) X(gtk_drawing_area_new) X(gtk_event_box_new) \
  X(gtk_file_chooser_add_filter) X(gtk_file_chooser_dialog_new) \
  X(gtk_file_chooser_get_filenames) X(gtk_file_chooser_get_type) \
  X(gtk_file_chooser_set_current_folder) X(gtk_file_chooser_set_select_multiple) \
  X(gtk_file_filter_add_pattern) X(gtk_file_filter_new) X(gtk_file_filter_set_name) \
  X(gtk_frame_get_type) X(gtk_frame_new) X(gtk_frame_set_shadow_type) X(gtk_image_get_type) \
  X(gtk_image_new) X(gtk_image_new_from_icon_name) X(gtk_image_set_from_pixbuf) \
  X(gtk_init_check) X(gtk_label_get_type) X(gtk_label_new) X(gtk_label_new_with_mnemonic) \
  X(gtk_label_set_line_wrap) X(gtk_label_set_markup) X(gtk_label_set_mnemonic_widget) \
  X(gtk_label_set_xalign) X(gtk_label_set_yalign) X(gtk_link_button_new_with_label) \
  X(gtk_list_store_append) X(gtk_list_store_clear) X(gtk_list_store_new) X(gtk_list_store_set) \
  X(gtk_notebook_append_page) X(gtk_notebook_get_type) X(gtk_notebook_new) \
  X(gtk_radio_button_get_type) X(gtk_radio_button_new) X(gtk_radio_button_new_with_mnemonic) \
  X(gtk_radio_button_new_with_mnemonic_from_widget) X(gtk_range_get_type) X(gtk_range_get_value) \
  X(gtk_range_set_value) X(gtk_scale_add_mark) X(gtk_scale_get_type) X(gtk_scale_new_with_range) \
  X(gtk_scale_set_draw_value) X(gtk_scrolled_window_get_type) X(gtk_scrolled_window_new) \
  X(gtk_scrolled_window_set_policy) X(gtk_scrolled_window_set_shadow_type) \
  X(gtk_spin_button_get_type) X(gtk_spin_button_get_value_as_int) \
  X(gtk_spin_button_new_with_range) X(gtk_spin_button_set_value) X(gtk_toggle_button_get_active) \
  X(gtk_toggle_button_get_type) X(gtk_toggle_button_set_active) X(gtk_tree_model_get_iter_first) \
  X(gtk_tree_model_get_path) X(gtk_tree_model_get_type) X(gtk_tree_model_iter_next) \
  X(gtk_tree_path_free) X(gtk_tree_path_get_indices) X(gtk_tree_path_new_from_indices) \
  X(gtk_tree_selection_get_selected) X(gtk_tree_selection_select_path) \
  X(gtk_tree_view_get_selection) X(gtk_tree_view_get_type) \
  X(gtk_tree_view_insert_column_with_attributes) X(gtk_tree_view_new_with_model) \
  X(gtk_tree_view_scroll_to_cell) X(gtk_tree_view_set_headers_visible) X(gtk_widget_destroy) \
  X(gtk_widget_get_display) X(gtk_widget_get_preferred_size) X(gtk_widget_get_type) X(gtk_widget_get_window) \
  X(gtk_widget_grab_default) X(gtk_widget_hide) X(gtk_widget_queue_draw_area) \
  X(gtk_widget_set_can_default) X(gtk_widget_set_halign) X(gtk_widget_set_name) \
  X(gtk_widget_set_sensitive) X(gtk_widget_set_size_request) X(gtk_widget_set_tooltip_text) \
  X(gtk_widget_set_valign) X(gtk_widget_set_visible) X(gtk_widget_show_all) \
  X(gtk_window_get_focus) X(gtk_window_get_type) X(gtk_window_new) X(gtk_window_present) \
  X(gtk_window_set_default_size) X(gtk_window_set_modal) X(gtk_window_set_position) \
  X(gtk_window_set_resizable) X(gtk_window_set_title) X(gtk_window_set_transient_for) \
  X(gtk_window_set_type_hint)

namespace saver {

// The type comes from the toolkit's own declaration, variadic functions included, so a call
// through the slot is checked like a direct one. The operand of decltype is not evaluated, so no
// reference to the library's symbol reaches the linker. The leading :: picks the global function
// over the member being declared.
#define SAVER_LATE_SLOT(name) decltype(&::name) name = nullptr;
// The slots are null until the loader in gtk_api.cpp binds them. GtkFunctions() throws instead of
// returning a table whose loading failed, so callers need not test single slots.
struct TGtkFunctions {
  SAVER_GTK_FUNCTIONS(SAVER_LATE_SLOT)
};
#undef SAVER_LATE_SLOT

// The table, the library loaded on the first call; throws std::runtime_error saying what is
// missing when it cannot be loaded (every later call says the same).
const TGtkFunctions& GtkFunctions();
// Whether the library loads, with every function of the table (loading it if need be).
bool GtkAvailable();

}  // namespace saver

// The file that fills the table needs the functions' own names.
#ifndef SAVER_GTK_API_FILLING_TABLE
#define SAVER_GTK_CALL(name) ::saver::GtkFunctions().name
// The macros take no parameters, so a name passed as a callback becomes the function pointer from
// the table just as a call does. With & in front it would give the address of the slot instead,
// and with :: in front it would not compile. The name inside its own expansion is not expanded
// again, which lets it serve as the member's name. Any of these expressions can throw when the
// library cannot be loaded.
#define cairo_image_surface_create_for_data SAVER_GTK_CALL(cairo_image_surface_create_for_data)
#define cairo_paint SAVER_GTK_CALL(cairo_paint)
// A surface made over the caller's pixels does not copy them, and the source set here holds its
// own reference to the surface. The pixels therefore have to last until both that reference and
// the creator's are gone.
#define cairo_set_source_surface SAVER_GTK_CALL(cairo_set_source_surface)
#define cairo_surface_destroy SAVER_GTK_CALL(cairo_surface_destroy)
#define g_free SAVER_GTK_CALL(g_free)
// The main context calls are those of TGlibPoll in glib_poll.cpp. They belong in the order
// prepare, query, check, dispatch, on the thread that has acquired the context.
#define g_main_context_acquire SAVER_GTK_CALL(g_main_context_acquire)
#define g_main_context_check SAVER_GTK_CALL(g_main_context_check)
#define g_main_context_default SAVER_GTK_CALL(g_main_context_default)
#define g_main_context_dispatch SAVER_GTK_CALL(g_main_context_dispatch)
#define g_main_context_prepare SAVER_GTK_CALL(g_main_context_prepare)
#define g_main_context_query SAVER_GTK_CALL(g_main_context_query)
#define g_main_context_release SAVER_GTK_CALL(g_main_context_release)
// Escapes the arguments but not the format, so markup belongs in the format and outside text in
// the arguments. The result is a new string, to be released with g_free.
#define g_markup_printf_escaped SAVER_GTK_CALL(g_markup_printf_escaped)
#define g_object_get_data SAVER_GTK_CALL(g_object_get_data)
#define g_object_set_data SAVER_GTK_CALL(g_object_set_data)
#define g_object_unref SAVER_GTK_CALL(g_object_unref)
// The function behind the g_signal_connect macros. The macros expand where they are used, so this
// name is replaced there and the connection goes through the table too.
#define g_signal_connect_data SAVER_GTK_CALL(g_signal_connect_data)
// Frees the list's nodes only. For the list from gtk_file_chooser_get_filenames each string needs
// its own g_free first.
#define g_slist_free SAVER_GTK_CALL(g_slist_free)
// Cast macros such as GTK_BOX() expand to this function and the matching _get_type one, and the
// GTK_IS_ tests to the function after it. That is why names appear here that calling code may
// never spell out: a cast to another class needs its _get_type function in the list as well.
#define g_type_check_instance_cast SAVER_GTK_CALL(g_type_check_instance_cast)
#define g_type_check_instance_is_a SAVER_GTK_CALL(g_type_check_instance_is_a)
#define gdk_cursor_new_from_name SAVER_GTK_CALL(gdk_cursor_new_from_name)
#define gdk_pixbuf_get_pixels SAVER_GTK_CALL(gdk_pixbuf_get_pixels)
// Rows can be padded, so row y starts at pixels + y * rowstride and not at y * width * channels.
// For three channels and a width of 5 a row holds 15 bytes, while the stride may be 16.
#define gdk_pixbuf_get_rowstride SAVER_GTK_CALL(gdk_pixbuf_get_rowstride)
#define gdk_pixbuf_new SAVER_GTK_CALL(gdk_pixbuf_new)
#define gdk_window_set_cursor SAVER_GTK_CALL(gdk_window_set_cursor)
#define gtk_box_get_type SAVER_GTK_CALL(gtk_box_get_type)
#define gtk_box_new SAVER_GTK_CALL(gtk_box_new)
#define gtk_box_pack_end SAVER_GTK_CALL(gtk_box_pack_end)
#define gtk_box_pack_start SAVER_GTK_CALL(gtk_box_pack_start)
#define gtk_button_get_type SAVER_GTK_CALL(gtk_button_get_type)
#define gtk_button_new_from_icon_name SAVER_GTK_CALL(gtk_button_new_from_icon_name)
#define gtk_button_new_with_mnemonic SAVER_GTK_CALL(gtk_button_new_with_mnemonic)
#define gtk_cell_renderer_text_new SAVER_GTK_CALL(gtk_cell_renderer_text_new)
#define gtk_cell_renderer_toggle_new SAVER_GTK_CALL(gtk_cell_renderer_toggle_new)
#define gtk_check_button_new_with_mnemonic SAVER_GTK_CALL(gtk_check_button_new_with_mnemonic)
#define gtk_container_add SAVER_GTK_CALL(gtk_container_add)
#define gtk_container_get_type SAVER_GTK_CALL(gtk_container_get_type)
#define gtk_container_set_border_width SAVER_GTK_CALL(gtk_container_set_border_width)
#define gtk_dialog_add_button SAVER_GTK_CALL(gtk_dialog_add_button)
#define gtk_dialog_get_content_area SAVER_GTK_CALL(gtk_dialog_get_content_area)
#define gtk_dialog_get_type SAVER_GTK_CALL(gtk_dialog_get_type)
#define gtk_dialog_new SAVER_GTK_CALL(gtk_dialog_new)
// Runs a main loop of its own until the dialog is answered, so the saver's loop does not advance
// meanwhile. The dialog still exists afterwards and has to be destroyed by the caller.
#define gtk_dialog_run SAVER_GTK_CALL(gtk_dialog_run)
#define gtk_dialog_set_default_response SAVER_GTK_CALL(gtk_dialog_set_default_response)
#define gtk_drawing_area_new SAVER_GTK_CALL(gtk_drawing_area_new)
#define gtk_event_box_new SAVER_GTK_CALL(gtk_event_box_new)
#define gtk_file_chooser_add_filter SAVER_GTK_CALL(gtk_file_chooser_add_filter)
// Variadic: the button texts and responses end with a null pointer. Nothing checks the list at
// compile time, and a plain 0 may be narrower than a pointer, so the terminator should be nullptr
// or NULL.
#define gtk_file_chooser_dialog_new SAVER_GTK_CALL(gtk_file_chooser_dialog_new)
#define gtk_file_chooser_get_filenames SAVER_GTK_CALL(gtk_file_chooser_get_filenames)
#define gtk_file_chooser_get_type SAVER_GTK_CALL(gtk_file_chooser_get_type)
#define gtk_file_chooser_set_current_folder SAVER_GTK_CALL(gtk_file_chooser_set_current_folder)
#define gtk_file_chooser_set_select_multiple SAVER_GTK_CALL(gtk_file_chooser_set_select_multiple)
#define gtk_file_filter_add_pattern SAVER_GTK_CALL(gtk_file_filter_add_pattern)
#define gtk_file_filter_new SAVER_GTK_CALL(gtk_file_filter_new)
#define gtk_file_filter_set_name SAVER_GTK_CALL(gtk_file_filter_set_name)
#define gtk_frame_get_type SAVER_GTK_CALL(gtk_frame_get_type)
#define gtk_frame_new SAVER_GTK_CALL(gtk_frame_new)
#define gtk_frame_set_shadow_type SAVER_GTK_CALL(gtk_frame_set_shadow_type)
#define gtk_image_get_type SAVER_GTK_CALL(gtk_image_get_type)
#define gtk_image_new SAVER_GTK_CALL(gtk_image_new)
#define gtk_image_new_from_icon_name SAVER_GTK_CALL(gtk_image_new_from_icon_name)
#define gtk_image_set_from_pixbuf SAVER_GTK_CALL(gtk_image_set_from_pixbuf)
// Loading the library does not initialise it: this call has to succeed before widgets are created.
// It reports a display that cannot be opened by returning false, where gtk_init would end the
// program.
#define gtk_init_check SAVER_GTK_CALL(gtk_init_check)
#define gtk_label_get_type SAVER_GTK_CALL(gtk_label_get_type)
#define gtk_label_new SAVER_GTK_CALL(gtk_label_new)
#define gtk_label_new_with_mnemonic SAVER_GTK_CALL(gtk_label_new_with_mnemonic)
#define gtk_label_set_line_wrap SAVER_GTK_CALL(gtk_label_set_line_wrap)
// Takes markup, so a bare & or < in the text is an error; text from outside goes through
// g_markup_printf_escaped first.
#define gtk_label_set_markup SAVER_GTK_CALL(gtk_label_set_markup)
#define gtk_label_set_mnemonic_widget SAVER_GTK_CALL(gtk_label_set_mnemonic_widget)
#define gtk_label_set_xalign SAVER_GTK_CALL(gtk_label_set_xalign)
#define gtk_label_set_yalign SAVER_GTK_CALL(gtk_label_set_yalign)
#define gtk_link_button_new_with_label SAVER_GTK_CALL(gtk_link_button_new_with_label)
#define gtk_list_store_append SAVER_GTK_CALL(gtk_list_store_append)
#define gtk_list_store_clear SAVER_GTK_CALL(gtk_list_store_clear)
// Variadic: the number of columns comes first and as many types follow.
#define gtk_list_store_new SAVER_GTK_CALL(gtk_list_store_new)
// Variadic pairs of column and value, ended by -1. Each value must have the type its column was
// created with, since it is read from the argument list by that type.
#define gtk_list_store_set SAVER_GTK_CALL(gtk_list_store_set)
#define gtk_notebook_append_page SAVER_GTK_CALL(gtk_notebook_append_page)
#define gtk_notebook_get_type SAVER_GTK_CALL(gtk_notebook_get_type)
#define gtk_notebook_new SAVER_GTK_CALL(gtk_notebook_new)
#define gtk_radio_button_get_type SAVER_GTK_CALL(gtk_radio_button_get_type)
#define gtk_radio_button_new SAVER_GTK_CALL(gtk_radio_button_new)
#define gtk_radio_button_new_with_mnemonic SAVER_GTK_CALL(gtk_radio_button_new_with_mnemonic)
#define gtk_radio_button_new_with_mnemonic_from_widget SAVER_GTK_CALL(gtk_radio_button_new_with_mnemonic_from_widget)
#define gtk_range_get_type SAVER_GTK_CALL(gtk_range_get_type)
#define gtk_range_get_value SAVER_GTK_CALL(gtk_range_get_value)
#define gtk_range_set_value SAVER_GTK_CALL(gtk_range_set_value)
#define gtk_scale_add_mark SAVER_GTK_CALL(gtk_scale_add_mark)
#define gtk_scale_get_type SAVER_GTK_CALL(gtk_scale_get_type)
#define gtk_scale_new_with_range SAVER_GTK_CALL(gtk_scale_new_with_range)
#define gtk_scale_set_draw_value SAVER_GTK_CALL(gtk_scale_set_draw_value)
#define gtk_scrolled_window_get_type SAVER_GTK_CALL(gtk_scrolled_window_get_type)
#define gtk_scrolled_window_new SAVER_GTK_CALL(gtk_scrolled_window_new)
#define gtk_scrolled_window_set_policy SAVER_GTK_CALL(gtk_scrolled_window_set_policy)
#define gtk_scrolled_window_set_shadow_type SAVER_GTK_CALL(gtk_scrolled_window_set_shadow_type)
#define gtk_spin_button_get_type SAVER_GTK_CALL(gtk_spin_button_get_type)
#define gtk_spin_button_get_value_as_int SAVER_GTK_CALL(gtk_spin_button_get_value_as_int)
#define gtk_spin_button_new_with_range SAVER_GTK_CALL(gtk_spin_button_new_with_range)
#define gtk_spin_button_set_value SAVER_GTK_CALL(gtk_spin_button_set_value)
#define gtk_toggle_button_get_active SAVER_GTK_CALL(gtk_toggle_button_get_active)
#define gtk_toggle_button_get_type SAVER_GTK_CALL(gtk_toggle_button_get_type)
#define gtk_toggle_button_set_active SAVER_GTK_CALL(gtk_toggle_button_set_active)
#define gtk_tree_model_get_iter_first SAVER_GTK_CALL(gtk_tree_model_get_iter_first)
// Returns a new path, which the caller releases with gtk_tree_path_free.
#define gtk_tree_model_get_path SAVER_GTK_CALL(gtk_tree_model_get_path)
#define gtk_tree_model_get_type SAVER_GTK_CALL(gtk_tree_model_get_type)
#define gtk_tree_model_iter_next SAVER_GTK_CALL(gtk_tree_model_iter_next)
#define gtk_tree_path_free SAVER_GTK_CALL(gtk_tree_path_free)
// The indices lie inside the path, so they have to be read before the path is freed. In a flat
// list the first one is the row number.
#define gtk_tree_path_get_indices SAVER_GTK_CALL(gtk_tree_path_get_indices)
// Variadic, ended by -1: the arguments 3, -1 name the fourth row of a flat list.
#define gtk_tree_path_new_from_indices SAVER_GTK_CALL(gtk_tree_path_new_from_indices)
// Returns false when no row is selected, and the iterator must not be used then.
#define gtk_tree_selection_get_selected SAVER_GTK_CALL(gtk_tree_selection_get_selected)
#define gtk_tree_selection_select_path SAVER_GTK_CALL(gtk_tree_selection_select_path)
#define gtk_tree_view_get_selection SAVER_GTK_CALL(gtk_tree_view_get_selection)
#define gtk_tree_view_get_type SAVER_GTK_CALL(gtk_tree_view_get_type)
// Variadic pairs of attribute name and model column, ended by a null pointer.
#define gtk_tree_view_insert_column_with_attributes SAVER_GTK_CALL(gtk_tree_view_insert_column_with_attributes)
#define gtk_tree_view_new_with_model SAVER_GTK_CALL(gtk_tree_view_new_with_model)
#define gtk_tree_view_scroll_to_cell SAVER_GTK_CALL(gtk_tree_view_scroll_to_cell)
#define gtk_tree_view_set_headers_visible SAVER_GTK_CALL(gtk_tree_view_set_headers_visible)
#define gtk_widget_destroy SAVER_GTK_CALL(gtk_widget_destroy)
#define gtk_widget_get_display SAVER_GTK_CALL(gtk_widget_get_display)
#define gtk_widget_get_preferred_size SAVER_GTK_CALL(gtk_widget_get_preferred_size)
#define gtk_widget_get_type SAVER_GTK_CALL(gtk_widget_get_type)
// Null until the widget is realised, so a cursor can be set on its window only after that.
#define gtk_widget_get_window SAVER_GTK_CALL(gtk_widget_get_window)
#define gtk_widget_grab_default SAVER_GTK_CALL(gtk_widget_grab_default)
#define gtk_widget_hide SAVER_GTK_CALL(gtk_widget_hide)
#define gtk_widget_queue_draw_area SAVER_GTK_CALL(gtk_widget_queue_draw_area)
#define gtk_widget_set_can_default SAVER_GTK_CALL(gtk_widget_set_can_default)
#define gtk_widget_set_halign SAVER_GTK_CALL(gtk_widget_set_halign)
#define gtk_widget_set_name SAVER_GTK_CALL(gtk_widget_set_name)
#define gtk_widget_set_sensitive SAVER_GTK_CALL(gtk_widget_set_sensitive)
#define gtk_widget_set_size_request SAVER_GTK_CALL(gtk_widget_set_size_request)
#define gtk_widget_set_tooltip_text SAVER_GTK_CALL(gtk_widget_set_tooltip_text)
#define gtk_widget_set_valign SAVER_GTK_CALL(gtk_widget_set_valign)
#define gtk_widget_set_visible SAVER_GTK_CALL(gtk_widget_set_visible)
// Shows the children too, so a widget meant to stay hidden has to be hidden after this call.
#define gtk_widget_show_all SAVER_GTK_CALL(gtk_widget_show_all)
#define gtk_window_get_focus SAVER_GTK_CALL(gtk_window_get_focus)
#define gtk_window_get_type SAVER_GTK_CALL(gtk_window_get_type)
#define gtk_window_new SAVER_GTK_CALL(gtk_window_new)
#define gtk_window_present SAVER_GTK_CALL(gtk_window_present)
#define gtk_window_set_default_size SAVER_GTK_CALL(gtk_window_set_default_size)
#define gtk_window_set_modal SAVER_GTK_CALL(gtk_window_set_modal)
#define gtk_window_set_position SAVER_GTK_CALL(gtk_window_set_position)
#define gtk_window_set_resizable SAVER_GTK_CALL(gtk_window_set_resizable)
#define gtk_window_set_title SAVER_GTK_CALL(gtk_window_set_title)
#define gtk_window_set_transient_for SAVER_GTK_CALL(gtk_window_set_transient_for)
// A hint for the window manager, to be set before the window is shown.
#define gtk_window_set_type_hint SAVER_GTK_CALL(gtk_window_set_type_hint)
#endif
