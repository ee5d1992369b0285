# The program's pictures are drawn at build time by the project's own
# generator (draw_pictures.cpp, device_pictures.cpp) and compiled in beside
# orvelctl.qrc. The names are the resource paths the code uses.
set(orvelctl_pictures
  images/TERMINAL_STATE_NOTUSABLE
  images/TERMINAL_STATE_OFF
  images/TERMINAL_STATE_OK
  images/TERMINAL_STATE_PARTIALLY_USABLE
  images/admin/admin04.png
  images/appLogo.png
  images/gamepad/gamepad.png
  images/joystick/joystick.png
  images/keyboard/keyboard.png
  images/mic/mic.png
  images/monitor/monitor_4cell.png
  images/monitor/monitor_4cell_notused.png
  images/mouse/mouse.png
  images/rgbcable.png
  images/scanner/scanner.png
  images/sign/1lev.png
  images/sign/2lev.png
  images/sign/3lev.png
  images/sign/4lev.png
  images/sign/5lev.png
  images/sign/6lev.png
  images/sign/attention.png
  images/sign/audio_level.png
  images/sign/detect_1cell.png
  images/sign/detect_3cell.png
  images/sign/detect_4cell.png
  images/sign/detect_bar.png
  images/sign/owned_1cell.png
  images/sign/owned_3cell.png
  images/sign/owned_4cell.png
  images/sign/plugged_1cell.png
  images/sign/plugged_3cell.png
  images/sign/plugged_4cell.png
  images/sign/shared_1cell.png
  images/sign/shared_3cell.png
  images/sign/shared_4cell.png
  images/sign/unplugged.png
  images/speaker/speaker.png
  images/touchpad/touchpad.png
  images/touchscreen/touchscreen.png
  images/ui/add_file.png
  images/ui/apply.png
  images/ui/arrow.png
  images/ui/close.png
  images/ui/connect.png
  images/ui/device.png
  images/ui/din.png
  images/ui/email2.png
  images/ui/exit.png
  images/ui/filling_form.png
  images/ui/help.png
  images/ui/ip.png
  images/ui/menu_burger.png
  images/ui/minus_file.png
  images/ui/network.png
  images/ui/paste.png
  images/ui/proxy.png
  images/ui/reboot.png
  images/ui/report.png
  images/ui/run.png
  images/ui/save.png
  images/ui/scroll_down.png
  images/ui/scroll_up.png
  images/ui/shared.png
  images/ui/sos.png
  images/ui/tab_settings.png
  images/ui/triangl_close.png
  images/ui/triangl_open.png
  images/ui/user.png
  images/ui/users.png
  images/ui/video_out.png
  images/ui/workplaces.png
  images/usb/usb3_hab.png
  images/usb/usb_hub.png
  images/usb_any/usb_any.png
  images/usb_hub_with_video_gen2.png
  images/usb_hub_with_video_gen3.png
  images/wacom/wacom.png
)

add_executable(draw_pictures ${CMAKE_CURRENT_LIST_DIR}/draw_pictures.cpp ${CMAKE_CURRENT_LIST_DIR}/device_pictures.cpp)
target_link_libraries(draw_pictures PRIVATE Qt5::Gui)
target_include_directories(draw_pictures PRIVATE ${CMAKE_CURRENT_LIST_DIR}/..)

# What the first window shows on any machine: the splash screen's logo, the
# form's buttons, the workplaces' states, and a monitor, keyboard and mouse.
set(orvelctl_start_pictures
  images/TERMINAL_STATE_NOTUSABLE
  images/TERMINAL_STATE_OFF
  images/TERMINAL_STATE_OK
  images/TERMINAL_STATE_PARTIALLY_USABLE
  images/appLogo.png
  images/keyboard/keyboard.png
  images/monitor/monitor_4cell.png
  images/mouse/mouse.png
  images/sign/detect_bar.png
)
foreach(picture ${orvelctl_pictures})
  if(picture MATCHES "^images/ui/")
    list(APPEND orvelctl_start_pictures ${picture})
  endif()
endforeach()

set(pictures_dir ${CMAKE_CURRENT_BINARY_DIR}/pictures)
set(picture_files)
set(qrc_head "<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n  <qresource prefix=\"/\">\n")
set(qrc_tail "  </qresource>\n</RCC>\n")
set(pictures_qrc "${qrc_head}")
set(start_pixels_qrc "${qrc_head}")
# Beside each PNG, below pixels/, the same picture as the pixels a raster
# pixmap keeps (foundation/widgets/StoredPixels.h): what the program itself
# shows needs no decoding at start. The first window's pixels are stored
# unpacked (1.6 MB more program): the image then keeps the program's own
# mapped bytes, where unpacking them took some 4 ms of every start's
# processor time, a third of it faulting in fresh pages. The others stay
# packed: only some machines show them.
foreach(picture ${orvelctl_pictures})
  list(APPEND picture_files ${pictures_dir}/${picture} ${pictures_dir}/pixels/${picture})
  string(APPEND pictures_qrc "    <file>${picture}</file>\n")
  if(picture IN_LIST orvelctl_start_pictures)
    string(APPEND start_pixels_qrc "    <file>pixels/${picture}</file>\n")
  else()
    string(APPEND pictures_qrc "    <file>pixels/${picture}</file>\n")
  endif()
endforeach()
string(APPEND pictures_qrc "${qrc_tail}")
string(APPEND start_pixels_qrc "${qrc_tail}")
# A sanitizer build runs the generator too: what fontconfig keeps until the
# process ends is no leak of ours. Without XDG_RUNTIME_DIR, Qt makes
# /tmp/runtime-<user> and leaves it there: the generator gets a runtime
# folder of the build's own.
set(pictures_runtime_dir ${CMAKE_CURRENT_BINARY_DIR}/pictures-runtime)
file(MAKE_DIRECTORY ${pictures_runtime_dir})
file(CHMOD ${pictures_runtime_dir} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
add_custom_command(OUTPUT ${picture_files}
  COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 XDG_RUNTIME_DIR=${pictures_runtime_dir}
          $<TARGET_FILE:draw_pictures> ${pictures_dir} ${orvelctl_pictures}
  DEPENDS draw_pictures
  COMMENT "Drawing the control program's pictures"
  VERBATIM)
file(CONFIGURE OUTPUT ${pictures_dir}/orvelctl_pictures.qrc CONTENT "${pictures_qrc}")
file(CONFIGURE OUTPUT ${pictures_dir}/orvelctl_start_pixels.qrc CONTENT "${start_pixels_qrc}")
# zstd: the stored pixels are read back four times faster than from zlib's
# default.
qt5_add_resources(orvelctl_picture_sources ${pictures_dir}/orvelctl_pictures.qrc OPTIONS --compress-algo zstd)
qt5_add_resources(orvelctl_picture_sources ${pictures_dir}/orvelctl_start_pixels.qrc OPTIONS --no-compress)
target_sources(orvelctl_core PRIVATE ${orvelctl_picture_sources})
