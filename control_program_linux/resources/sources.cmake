# The program's pictures are drawn at build time by the project's own
# generator (draw_pictures.cpp) and compiled in beside orvelctl.qrc. The names
# are the resource paths the code uses.
set(orvelctl_pictures
  images/admin/admin04.png
  images/appLogo.png
  images/ui/add_file.png
  images/ui/apply.png
  images/ui/arrow.png
  images/ui/close.png
  images/ui/connect.png
  images/ui/device.png
  images/ui/din.png
  images/ui/email2.png
  images/ui/exit.png
  images/ui/help.png
  images/ui/ip.png
  images/ui/minus_file.png
  images/ui/network.png
  images/ui/paste.png
  images/ui/proxy.png
  images/ui/reboot.png
  images/ui/report.png
  images/ui/run.png
  images/ui/save.png
  images/ui/shared.png
  images/ui/sos.png
  images/ui/tab_settings.png
  images/ui/user.png
  images/ui/users.png
  images/ui/video_out.png
  images/ui/workplaces.png
)

add_executable(draw_pictures ${CMAKE_CURRENT_LIST_DIR}/draw_pictures.cpp)
target_link_libraries(draw_pictures PRIVATE Qt5::Gui)

set(pictures_dir ${CMAKE_CURRENT_BINARY_DIR}/pictures)
set(picture_files)
set(pictures_qrc "<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n  <qresource prefix=\"/\">\n")
foreach(picture ${orvelctl_pictures})
  list(APPEND picture_files ${pictures_dir}/${picture})
  string(APPEND pictures_qrc "    <file>${picture}</file>\n")
endforeach()
string(APPEND pictures_qrc "  </qresource>\n</RCC>\n")
# A sanitizer build runs the generator too: what fontconfig keeps until the
# process ends is no leak of ours.
add_custom_command(OUTPUT ${picture_files}
  COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
          $<TARGET_FILE:draw_pictures> ${pictures_dir} ${orvelctl_pictures}
  DEPENDS draw_pictures
  COMMENT "Drawing the control program's pictures"
  VERBATIM)
file(CONFIGURE OUTPUT ${pictures_dir}/orvelctl_pictures.qrc CONTENT "${pictures_qrc}")
qt5_add_resources(orvelctl_picture_sources ${pictures_dir}/orvelctl_pictures.qrc)
target_sources(orvelctl_core PRIVATE ${orvelctl_picture_sources})
