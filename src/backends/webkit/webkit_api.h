/*
 * Sends this back end's library calls through a table of function pointers filled at run time, so
 * the code reads as if it called the libraries directly. One list macro names the functions: here
 * it declares the table's fields, and in webkit_api.cpp it looks each one up by name. Below the
 * table, a define for each function turns its plain name into a call of WebKitFunctions() followed
 * by the field of that name. So any of these calls may be the one that loads the library, and any
 * may throw. A function added to the list needs its define as well.
 */
#pragma once
// WebKitGTK (with the parts of GTK, GDK, GLib, libsoup and X's shape extension it brings that
// this back end calls beyond the GTK table of backends/gtk), loaded when the first Flash show starts rather than with
// the program: the web engine is a few hundred libraries and a second of every start, while most
// shows carry no Flash movie. Files of this back end include this header instead of the
// libraries' own. Without the library WebKitFunctions() throws std::runtime_error saying so.
#include <X11/extensions/shape.h>
#include <gtk/gtkx.h>
#include <webkit2/webkit2.h>

#include "backends/gtk/gtk_api.h"

// Each entry is used twice: as a field of the table and as the name searched for in the library.
// Binding goes in list order and stops at the first name not found, so a single function absent
// from the installed library makes the whole table unavailable, not just that call.
#define SAVER_WEBKIT_FUNCTIONS(X) \
  X(g_bytes_new) X(g_bytes_unref) X(g_error_free) X(g_error_new_literal) X(g_file_new_for_path) \
  X(g_file_read) X(g_input_stream_get_type) X(g_memory_input_stream_new_from_bytes) X(g_object_new) X(g_quark_from_static_string) \
  X(g_signal_handler_disconnect) X(gdk_set_allowed_backends) X(gdk_x11_window_get_xid) \
  X(gtk_widget_realize) X(gtk_widget_add_events) X(gtk_window_resize) X(jsc_value_to_string) \
  X(soup_message_headers_append) X(soup_message_headers_new) X(soup_message_headers_unref) \
  X(webkit_javascript_result_get_js_value) X(webkit_navigation_action_get_request) \
  X(webkit_navigation_policy_decision_get_navigation_action) X(webkit_navigation_policy_decision_get_type) X(webkit_permission_request_deny) \
  X(webkit_policy_decision_ignore) X(webkit_policy_decision_use) \
  X(webkit_security_manager_register_uri_scheme_as_cors_enabled) \
  X(webkit_security_manager_register_uri_scheme_as_secure) X(webkit_settings_set_enable_webgl) \
  X(webkit_settings_set_enable_developer_extras) X(webkit_settings_set_hardware_acceleration_policy) \
  X(webkit_settings_set_enable_back_forward_navigation_gestures) X(webkit_uri_request_get_uri) \
  X(webkit_uri_scheme_request_finish_error) X(webkit_uri_scheme_request_finish_with_response) \
  X(webkit_uri_scheme_request_get_uri) X(webkit_uri_scheme_response_new) \
  X(webkit_uri_scheme_response_set_content_type) X(webkit_uri_scheme_response_set_http_headers) \
  X(webkit_user_content_manager_new) X(webkit_user_content_manager_register_script_message_handler) \
  X(webkit_web_context_get_security_manager) X(webkit_web_context_new_ephemeral) \
  X(webkit_web_context_register_uri_scheme) X(webkit_web_context_set_cache_model) \
  X(webkit_web_context_set_preferred_languages) X(webkit_web_view_evaluate_javascript) \
  X(webkit_web_view_get_settings) X(webkit_web_view_get_type) X(webkit_web_view_load_uri) \
  X(webkit_web_view_set_background_color) X(webkit_web_view_terminate_web_process) \
  X(webkit_website_policies_new_with_policies) X(XShapeCombineMask) X(XShapeCombineRectangles)

namespace saver {

// For g_bytes_new this gives "decltype(&::g_bytes_new) g_bytes_new = nullptr;". The type comes
// from the library's own header, so wrong arguments still fail to compile. decltype does not
// evaluate its operand, so the program gets no link-time need for the function. The leading ::
// picks the global function rather than the field of the same name.
#define SAVER_LATE_SLOT(name) decltype(&::name) name = nullptr;
// Slots start null, but callers get the table only when every lookup succeeded; a partly filled
// one ends in the exception instead.
struct TWebKitFunctions {
  // This expansion must stay above the defines below: once g_bytes_new is a macro, the list would
  // no longer yield plain field names.
  SAVER_WEBKIT_FUNCTIONS(SAVER_LATE_SLOT)
};
#undef SAVER_LATE_SLOT

// The table, the library loaded on the first call; throws std::runtime_error saying what is
// missing when it cannot be loaded (every later call says the same).
const TWebKitFunctions& WebKitFunctions();

}  // namespace saver

// The file that fills the table needs the functions' own names.
#ifndef SAVER_WEBKIT_API_FILLING_TABLE
#define SAVER_WEBKIT_CALL(name) ::saver::WebKitFunctions().name
// A call g_bytes_new(data, size) becomes ::saver::WebKitFunctions().g_bytes_new(data, size). The
// name inside its own replacement is not expanded again, so it ends as the field. The defines take
// no parameters, so they replace the bare word wherever it stands in an including file; no
// variable or member there can keep one of these names for itself.
#define g_bytes_new SAVER_WEBKIT_CALL(g_bytes_new)
#define g_bytes_unref SAVER_WEBKIT_CALL(g_bytes_unref)
#define g_error_free SAVER_WEBKIT_CALL(g_error_free)
#define g_error_new_literal SAVER_WEBKIT_CALL(g_error_new_literal)
#define g_file_new_for_path SAVER_WEBKIT_CALL(g_file_new_for_path)
#define g_file_read SAVER_WEBKIT_CALL(g_file_read)
#define g_memory_input_stream_new_from_bytes SAVER_WEBKIT_CALL(g_memory_input_stream_new_from_bytes)
// The pointer keeps the variable argument list of the real function, so the property names and
// values must still end with a null pointer.
#define g_object_new SAVER_WEBKIT_CALL(g_object_new)
#define g_quark_from_static_string SAVER_WEBKIT_CALL(g_quark_from_static_string)
#define g_signal_handler_disconnect SAVER_WEBKIT_CALL(g_signal_handler_disconnect)
// Has to be called before GTK is initialised, as Prepare does. On a Wayland session GDK might
// otherwise pick Wayland, and there would be no X window to put inside the main one.
#define gdk_set_allowed_backends SAVER_WEBKIT_CALL(gdk_set_allowed_backends)
#define gdk_x11_window_get_xid SAVER_WEBKIT_CALL(gdk_x11_window_get_xid)
// Creates the widget's window without showing it. Start needs that window's X id to move it into
// the movie's container before it is shown.
#define gtk_widget_realize SAVER_WEBKIT_CALL(gtk_widget_realize)
#define gtk_widget_add_events SAVER_WEBKIT_CALL(gtk_widget_add_events)
#define gtk_window_resize SAVER_WEBKIT_CALL(gtk_window_resize)
#define jsc_value_to_string SAVER_WEBKIT_CALL(jsc_value_to_string)
#define soup_message_headers_append SAVER_WEBKIT_CALL(soup_message_headers_append)
#define soup_message_headers_new SAVER_WEBKIT_CALL(soup_message_headers_new)
#define soup_message_headers_unref SAVER_WEBKIT_CALL(soup_message_headers_unref)
#define webkit_javascript_result_get_js_value SAVER_WEBKIT_CALL(webkit_javascript_result_get_js_value)
#define webkit_navigation_action_get_request SAVER_WEBKIT_CALL(webkit_navigation_action_get_request)
#define webkit_navigation_policy_decision_get_navigation_action SAVER_WEBKIT_CALL(webkit_navigation_policy_decision_get_navigation_action)
#define webkit_permission_request_deny SAVER_WEBKIT_CALL(webkit_permission_request_deny)
#define webkit_policy_decision_ignore SAVER_WEBKIT_CALL(webkit_policy_decision_ignore)
#define webkit_policy_decision_use SAVER_WEBKIT_CALL(webkit_policy_decision_use)
#define webkit_security_manager_register_uri_scheme_as_cors_enabled SAVER_WEBKIT_CALL(webkit_security_manager_register_uri_scheme_as_cors_enabled)
#define webkit_security_manager_register_uri_scheme_as_secure SAVER_WEBKIT_CALL(webkit_security_manager_register_uri_scheme_as_secure)
#define webkit_settings_set_enable_webgl SAVER_WEBKIT_CALL(webkit_settings_set_enable_webgl)
#define webkit_settings_set_enable_developer_extras SAVER_WEBKIT_CALL(webkit_settings_set_enable_developer_extras)
#define webkit_settings_set_hardware_acceleration_policy SAVER_WEBKIT_CALL(webkit_settings_set_hardware_acceleration_policy)
#define webkit_settings_set_enable_back_forward_navigation_gestures SAVER_WEBKIT_CALL(webkit_settings_set_enable_back_forward_navigation_gestures)
#define webkit_uri_request_get_uri SAVER_WEBKIT_CALL(webkit_uri_request_get_uri)
// A scheme request is finished once, either with this error or with the response below.
#define webkit_uri_scheme_request_finish_error SAVER_WEBKIT_CALL(webkit_uri_scheme_request_finish_error)
#define webkit_uri_scheme_request_finish_with_response SAVER_WEBKIT_CALL(webkit_uri_scheme_request_finish_with_response)
#define webkit_uri_scheme_request_get_uri SAVER_WEBKIT_CALL(webkit_uri_scheme_request_get_uri)
#define webkit_uri_scheme_response_new SAVER_WEBKIT_CALL(webkit_uri_scheme_response_new)
#define webkit_uri_scheme_response_set_content_type SAVER_WEBKIT_CALL(webkit_uri_scheme_response_set_content_type)
// Takes over the caller's reference to the headers, which is why Serve does not release them
// afterwards.
#define webkit_uri_scheme_response_set_http_headers SAVER_WEBKIT_CALL(webkit_uri_scheme_response_set_http_headers)
#define webkit_user_content_manager_new SAVER_WEBKIT_CALL(webkit_user_content_manager_new)
#define webkit_user_content_manager_register_script_message_handler SAVER_WEBKIT_CALL(webkit_user_content_manager_register_script_message_handler)
#define webkit_web_context_get_security_manager SAVER_WEBKIT_CALL(webkit_web_context_get_security_manager)
#define webkit_web_context_new_ephemeral SAVER_WEBKIT_CALL(webkit_web_context_new_ephemeral)
#define webkit_web_context_register_uri_scheme SAVER_WEBKIT_CALL(webkit_web_context_register_uri_scheme)
#define webkit_web_context_set_cache_model SAVER_WEBKIT_CALL(webkit_web_context_set_cache_model)
#define webkit_web_context_set_preferred_languages SAVER_WEBKIT_CALL(webkit_web_context_set_preferred_languages)
// Runs asynchronously. The page passes no callback, so what a command brings about is known only
// from the messages the script posts.
#define webkit_web_view_evaluate_javascript SAVER_WEBKIT_CALL(webkit_web_view_evaluate_javascript)
#define webkit_web_view_get_settings SAVER_WEBKIT_CALL(webkit_web_view_get_settings)
#define webkit_web_view_get_type SAVER_WEBKIT_CALL(webkit_web_view_get_type)
#define webkit_web_view_load_uri SAVER_WEBKIT_CALL(webkit_web_view_load_uri)
#define webkit_web_view_set_background_color SAVER_WEBKIT_CALL(webkit_web_view_set_background_color)
#define webkit_web_view_terminate_web_process SAVER_WEBKIT_CALL(webkit_web_view_terminate_web_process)
#define webkit_website_policies_new_with_policies SAVER_WEBKIT_CALL(webkit_website_policies_new_with_policies)
// Reached through cast macros: G_INPUT_STREAM expands to a call of this function, and the define
// catches it there too. Without it the cast would refer to the library's symbol directly and the
// program would need the library to link. The next define does the same for
// WEBKIT_NAVIGATION_POLICY_DECISION.
#define g_input_stream_get_type SAVER_WEBKIT_CALL(g_input_stream_get_type)
#define webkit_navigation_policy_decision_get_type SAVER_WEBKIT_CALL(webkit_navigation_policy_decision_get_type)
// With no mask and ShapeSet this removes the input shape, so the whole window takes the pointer
// again; it undoes the empty rectangle list set through the function below.
#define XShapeCombineMask SAVER_WEBKIT_CALL(XShapeCombineMask)
#define XShapeCombineRectangles SAVER_WEBKIT_CALL(XShapeCombineRectangles)
#endif
