# The sources of the two libraries, one file per line in alphabetical order,
# relative to the top of the tree.  Read by CMakeLists.txt and by the fuzz
# build (tests/fuzz).  platform/main.cpp is the executable's own.

# The platform layer: window, pictures, batches, sound, music, files.
set(VELMORA_PLATFORM_SOURCES
  platform/core.cpp
  platform/demo.cpp
  platform/fluid/snd_synth.cpp
  platform/focus.cpp
  platform/gl/render_gl.cpp
  platform/help.cpp
  platform/outfile.cpp
  platform/physfs/pack.cpp
  platform/render.cpp
  platform/resource.cpp
  platform/sdl/expose.cpp
  platform/sdl/page_event.cpp
  platform/sdl/pacing.cpp
  platform/sdl/png.cpp
  platform/sdl/preload.cpp
  platform/sdl/renderer.cpp
  platform/sdl/snd_dma.cpp
  platform/sdl/window.cpp
  platform/sdl/x11.cpp
  platform/snd_front.cpp
  platform/snd_midi.cpp
  platform/snd_mix.cpp
  platform/snd_out.cpp
  platform/snd_wav.cpp
  platform/soft/raster.cpp
  platform/soft/render_soft.cpp
  platform/soft/scale.cpp
  platform/soft/soft_texture.cpp
  platform/sprite.cpp
  platform/trace.cpp
  platform/userfile.cpp
  platform/window_cfg.cpp
  platform/window_icon.cpp
)

# FluidSynth's calls, going to the library loaded with dlopen: the desktop's
# programs do not link FluidSynth (the browser build has no FluidSynth).
set(VELMORA_FLUID_LOADER_SOURCES
  platform/fluid/snd_fluid_lib.cpp
)

# The platform of the browser and Node builds (web/CMakeLists.txt): the
# files above that need none of SDL, SDL_image, PhysFS, FluidSynth and GL,
# and the web's own in their place.
set(VELMORA_WEB_PLATFORM_SOURCES
  platform/core.cpp
  platform/demo.cpp
  platform/focus.cpp
  platform/help.cpp
  platform/main.cpp
  platform/outfile.cpp
  platform/posix/host.cpp
  platform/posix/save.cpp
  platform/render.cpp
  platform/resource.cpp
  platform/snd_front.cpp
  platform/snd_midi.cpp
  platform/snd_mix.cpp
  platform/snd_out.cpp
  platform/snd_wav.cpp
  platform/soft/raster.cpp
  platform/soft/scale.cpp
  platform/soft/soft_texture.cpp
  platform/sprite.cpp
  platform/trace.cpp
  platform/userfile.cpp
  platform/web/web_audio.cpp
  platform/web/web_files.cpp
  platform/web/web_render.cpp
  platform/web/web_window.cpp
)

# The game: shell, scenes, match.
set(VELMORA_GAME_SOURCES
  app/places.cpp
  app/random.cpp
  app/shell.cpp
  app/sound.cpp
  app/trace_state.cpp
  app/userdat.cpp
  match/column_battle.cpp
  match/combo.cpp
  match/computer_row.cpp
  match/deal.cpp
  match/draw/effects.cpp
  match/draw/menu.cpp
  match/draw/table.cpp
  match/match_state.cpp
  match/resolve.cpp
  match/round_end.cpp
  match/turn.cpp
  scenes/options.cpp
  scenes/scene.cpp
  scenes/title.cpp
)

# What the platform asks of the system: the POSIX files, or on Windows the
# win32 ones (Windows' files, processes, clock, locks and ends).
set(VELMORA_POSIX_PLATFORM_SOURCES
  platform/posix/audio_host.cpp
  platform/posix/ending.cpp
  platform/posix/folders.cpp
  platform/posix/host.cpp
  platform/posix/host_desktop.cpp
  platform/posix/save.cpp
)
set(VELMORA_WIN32_PLATFORM_SOURCES
  platform/win32/ending.cpp
  platform/win32/folders.cpp
  platform/win32/host.cpp
  platform/win32/save.cpp
)
if(WIN32)
  list(APPEND VELMORA_PLATFORM_SOURCES ${VELMORA_WIN32_PLATFORM_SOURCES})
else()
  list(APPEND VELMORA_PLATFORM_SOURCES ${VELMORA_POSIX_PLATFORM_SOURCES})
endif()
