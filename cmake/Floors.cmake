# The floors of the build: a library may link only the floors below it.
# Each library sees only the headers of what it links, so an include that
# points up already fails to compile; this check makes a link that points
# up (say, the command line linking the window or Qt Widgets) fail the
# configuration instead of passing review.

# Every target that target links, directly or through others.
function(sorvane_link_closure target out)
  set(seen "")
  set(queue ${target})
  while(queue)
    list(POP_FRONT queue current)
    if(NOT TARGET ${current} OR current IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${current})
    get_target_property(aliased ${current} ALIASED_TARGET)
    if(aliased)
      list(APPEND queue ${aliased})
    endif()
    foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
      get_target_property(links ${current} ${property})
      if(links)
        foreach(link ${links})
          # Generator expressions such as $<LINK_ONLY:x> name x.
          string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
          list(APPEND queue ${link})
        endforeach()
      endif()
    endforeach()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# Fails the configuration when target links any of the forbidden targets.
function(sorvane_floor target)
  cmake_parse_arguments(FLOOR "" "" "FORBIDS" ${ARGN})
  sorvane_link_closure(${target} closure)
  foreach(forbidden ${FLOOR_FORBIDS})
    if(forbidden IN_LIST closure)
      message(FATAL_ERROR "${target} links ${forbidden}, which is above its floor")
    endif()
  endforeach()
endfunction()

function(sorvane_check_floors)
  set(window sorvane_app sorvane_hexedit sorvane_platform_widgets Qt6::Widgets Qt6::Gui)
  sorvane_floor(sorvane_strays FORBIDS sorvane_platform_core sorvane_settings sorvane_cli Qt6::Core ${window})
  sorvane_floor(sorvane_platform_core FORBIDS sorvane_strays sorvane_settings sorvane_cli ${window})
  sorvane_floor(sorvane_settings FORBIDS sorvane_cli ${window})
  sorvane_floor(sorvane_cli FORBIDS sorvane_lsp ${window})
  sorvane_floor(sorvane_lsp FORBIDS ${window})
  sorvane_floor(tst_cli FORBIDS ${window})
  sorvane_floor(tst_lsp FORBIDS ${window})
  sorvane_floor(sorvane_hexedit FORBIDS sorvane_settings sorvane_cli sorvane_app)
  sorvane_floor(sorvane_app FORBIDS sorvane_cli sorvane_lsp)
endfunction()
