# The sources of the two libraries, one file per line in alphabetical order,
# relative to the top of the tree.  Read by CMakeLists.txt and by the fuzz
# build (tests/fuzz).  platform/main.cpp is the executable's own.

# The platform layer: window, pictures, batches, sound, music, files.
set(VELMORA_PLATFORM_SOURCES
  platform/audio.cpp
  platform/core.cpp
  platform/demo.cpp
  platform/ending.cpp
  platform/expose.cpp
  platform/files.cpp
  platform/help.cpp
  platform/outfile.cpp
  platform/pacing.cpp
  platform/pack.cpp
  platform/png.cpp
  platform/preload.cpp
  platform/raster.cpp
  platform/render.cpp
  platform/render_gl.cpp
  platform/render_soft.cpp
  platform/resource.cpp
  platform/snd_dma.cpp
  platform/snd_mem.cpp
  platform/snd_midi.cpp
  platform/snd_mix.cpp
  platform/snd_synth.cpp
  platform/soft_texture.cpp
  platform/sprite.cpp
  platform/trace.cpp
  platform/userfile.cpp
  platform/window.cpp
  platform/window_cfg.cpp
  platform/window_icon.cpp
)

# FluidSynth's calls, going to the library loaded with dlopen: the desktop's
# programs do not link FluidSynth (the browser build has no FluidSynth).
set(VELMORA_FLUID_LOADER_SOURCES
  platform/snd_fluid_lib.cpp
)

# The platform of the browser and Node builds (web/CMakeLists.txt): the
# files above that need none of SDL, SDL_image, PhysFS, FluidSynth and GL,
# and the web's own in their place.
set(VELMORA_WEB_PLATFORM_SOURCES
  platform/core.cpp
  platform/demo.cpp
  platform/main.cpp
  platform/outfile.cpp
  platform/raster.cpp
  platform/resource.cpp
  platform/snd_midi.cpp
  platform/soft_texture.cpp
  platform/sprite.cpp
  platform/trace.cpp
  platform/userfile.cpp
  platform/web_audio.cpp
  platform/web_files.cpp
  platform/web_render.cpp
  platform/web_window.cpp
)

# The game: shell, scenes, match.
set(VELMORA_GAME_SOURCES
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
