#pragma once
// libmpv and FluidSynth, loaded when the first player starts rather than with the program (their
// codecs and sound servers are some two hundred libraries, a good part of a second of every
// start). Files of this back end include this header instead of the libraries' own: the calls
// below go through tables filled from the libraries. A missing library makes the player's open
// fail with EMediaError, like a missing sound device.
#include <fluidsynth.h>
#include <mpv/client.h>
#include <mpv/render.h>
#include <mpv/stream_cb.h>

#define SAVER_MPV_FUNCTIONS(X) \
  X(mpv_client_api_version) X(mpv_command) X(mpv_create) X(mpv_error_string) X(mpv_get_property) \
  X(mpv_initialize) X(mpv_observe_property) X(mpv_render_context_create) \
  X(mpv_render_context_free) X(mpv_render_context_render) \
  X(mpv_render_context_set_update_callback) X(mpv_render_context_update) \
  X(mpv_set_option_string) X(mpv_set_property) X(mpv_set_property_string) \
  X(mpv_set_wakeup_callback) X(mpv_stream_cb_add_ro) X(mpv_terminate_destroy) \
  X(mpv_wait_event) \

#define SAVER_FLUID_FUNCTIONS(X) \
  X(delete_fluid_player) X(delete_fluid_settings) X(delete_fluid_synth) X(fluid_player_add_mem) \
  X(fluid_player_get_current_tick) X(fluid_player_get_status) X(fluid_player_get_total_ticks) \
  X(fluid_player_play) X(fluid_player_stop) X(fluid_set_log_function) X(fluid_settings_setint) \
  X(fluid_settings_setnum) X(fluid_settings_setstr) X(fluid_synth_sfload) \
  X(fluid_synth_write_s16) X(new_fluid_player) X(new_fluid_settings) X(new_fluid_synth) \

namespace saver {

#define SAVER_LATE_SLOT(name) decltype(&::name) name = nullptr;
struct TMpvFunctions {
  SAVER_MPV_FUNCTIONS(SAVER_LATE_SLOT)
};
struct TFluidFunctions {
  SAVER_FLUID_FUNCTIONS(SAVER_LATE_SLOT)
};
#undef SAVER_LATE_SLOT

// The tables, the library loaded on the first call; EMediaError saying what is missing when it
// cannot be loaded (every later call says the same).
const TMpvFunctions& MpvFunctions();
const TFluidFunctions& FluidFunctions();

}  // namespace saver

// The file that fills the tables needs the functions' own names.
#ifndef SAVER_MPV_API_FILLING_TABLES
#define SAVER_MPV_CALL(name) ::saver::MpvFunctions().name
#define SAVER_FLUID_CALL(name) ::saver::FluidFunctions().name
#define mpv_client_api_version SAVER_MPV_CALL(mpv_client_api_version)
#define mpv_command SAVER_MPV_CALL(mpv_command)
#define mpv_create SAVER_MPV_CALL(mpv_create)
#define mpv_error_string SAVER_MPV_CALL(mpv_error_string)
#define mpv_get_property SAVER_MPV_CALL(mpv_get_property)
#define mpv_initialize SAVER_MPV_CALL(mpv_initialize)
#define mpv_observe_property SAVER_MPV_CALL(mpv_observe_property)
#define mpv_render_context_create SAVER_MPV_CALL(mpv_render_context_create)
#define mpv_render_context_free SAVER_MPV_CALL(mpv_render_context_free)
#define mpv_render_context_render SAVER_MPV_CALL(mpv_render_context_render)
#define mpv_render_context_set_update_callback SAVER_MPV_CALL(mpv_render_context_set_update_callback)
#define mpv_render_context_update SAVER_MPV_CALL(mpv_render_context_update)
#define mpv_set_option_string SAVER_MPV_CALL(mpv_set_option_string)
#define mpv_set_property SAVER_MPV_CALL(mpv_set_property)
#define mpv_set_property_string SAVER_MPV_CALL(mpv_set_property_string)
#define mpv_set_wakeup_callback SAVER_MPV_CALL(mpv_set_wakeup_callback)
#define mpv_stream_cb_add_ro SAVER_MPV_CALL(mpv_stream_cb_add_ro)
#define mpv_terminate_destroy SAVER_MPV_CALL(mpv_terminate_destroy)
#define mpv_wait_event SAVER_MPV_CALL(mpv_wait_event)
#define delete_fluid_player SAVER_FLUID_CALL(delete_fluid_player)
#define delete_fluid_settings SAVER_FLUID_CALL(delete_fluid_settings)
#define delete_fluid_synth SAVER_FLUID_CALL(delete_fluid_synth)
#define fluid_player_add_mem SAVER_FLUID_CALL(fluid_player_add_mem)
#define fluid_player_get_current_tick SAVER_FLUID_CALL(fluid_player_get_current_tick)
#define fluid_player_get_status SAVER_FLUID_CALL(fluid_player_get_status)
#define fluid_player_get_total_ticks SAVER_FLUID_CALL(fluid_player_get_total_ticks)
#define fluid_player_play SAVER_FLUID_CALL(fluid_player_play)
#define fluid_player_stop SAVER_FLUID_CALL(fluid_player_stop)
#define fluid_set_log_function SAVER_FLUID_CALL(fluid_set_log_function)
#define fluid_settings_setint SAVER_FLUID_CALL(fluid_settings_setint)
#define fluid_settings_setnum SAVER_FLUID_CALL(fluid_settings_setnum)
#define fluid_settings_setstr SAVER_FLUID_CALL(fluid_settings_setstr)
#define fluid_synth_sfload SAVER_FLUID_CALL(fluid_synth_sfload)
#define fluid_synth_write_s16 SAVER_FLUID_CALL(fluid_synth_write_s16)
#define new_fluid_player SAVER_FLUID_CALL(new_fluid_player)
#define new_fluid_settings SAVER_FLUID_CALL(new_fluid_settings)
#define new_fluid_synth SAVER_FLUID_CALL(new_fluid_synth)
#endif
