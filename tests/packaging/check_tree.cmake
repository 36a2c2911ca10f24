# check_tree(root): fails unless root, an installed prefix, holds every file
# Kestrin installs: the programs, the desktop entry, the metainfo, the icon at
# every size, each sample program unchanged and, when the build has one, the
# browser page beside them.
#
# Reads PROGRAMS, APP_ID, ICON_SIZES, SOURCE_DIR, BUILD_DIR, SCRATCH, PAGE.

# Width and height of a PNG, from its IHDR chunk.
function(png_size file out)
  file(READ ${file} header HEX LIMIT 24)
  string(SUBSTRING "${header}" 0 16 signature)
  if(NOT signature STREQUAL "89504e470d0a1a0a")
    set(${out} "not a PNG" PARENT_SCOPE)
    return()
  endif()
  string(SUBSTRING "${header}" 32 8 width)
  string(SUBSTRING "${header}" 40 8 height)
  math(EXPR width "0x${width}")
  math(EXPR height "0x${height}")
  set(${out} "${width}x${height}" PARENT_SCOPE)
endfunction()

# check_copy(source installed what): a failure unless installed holds
# exactly the bytes of source. A macro, so that it adds to check_tree's
# failures.
macro(check_copy source installed what)
  if(NOT EXISTS ${installed})
    list(APPEND failures "missing ${what}")
  else()
    file(SHA256 ${source} want)
    file(SHA256 ${installed} got)
    if(NOT want STREQUAL got)
      list(APPEND failures "${what} differs from its source")
    endif()
  endif()
endmacro()

function(check_tree root)
  set(failures "")

  set(expected
    share/applications/${APP_ID}.desktop
    share/metainfo/${APP_ID}.metainfo.xml
    share/icons/hicolor/scalable/apps/kestrin.svg)
  foreach(program IN LISTS PROGRAMS)
    list(APPEND expected bin/${program})
  endforeach()
  foreach(file IN LISTS expected)
    if(NOT EXISTS ${root}/${file})
      list(APPEND failures "missing ${file}")
    endif()
  endforeach()

  foreach(size IN LISTS ICON_SIZES)
    set(png ${root}/share/icons/hicolor/${size}x${size}/apps/kestrin.png)
    if(NOT EXISTS ${png})
      list(APPEND failures "missing the ${size}x${size} icon")
    else()
      png_size(${png} actual)
      if(NOT actual STREQUAL "${size}x${size}")
        list(APPEND failures "the ${size}x${size} icon is ${actual}")
      endif()
    endif()
  endforeach()

  if(NOT IS_DIRECTORY ${root}/share/kestrin/Samples)
    list(APPEND failures "missing the folder share/kestrin/Samples")
  endif()
  file(GLOB samples RELATIVE ${SOURCE_DIR}/Samples ${SOURCE_DIR}/Samples/*.txt)
  foreach(sample IN LISTS samples)
    check_copy(${SOURCE_DIR}/Samples/${sample} ${root}/share/kestrin/Samples/${sample}
      "the sample ${sample}")
  endforeach()
  if(PAGE)
    check_copy(${PAGE} ${root}/share/kestrin/kestrin.html "the page share/kestrin/kestrin.html")
  endif()

  if(failures)
    list(JOIN failures "\n  " text)
    message(FATAL_ERROR "In ${root}:\n  ${text}")
  endif()
endfunction()

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result
    OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    list(JOIN ARGN " " command)
    message(FATAL_ERROR "${command} failed (${result}):\n${output}")
  endif()
endfunction()

# run_install(command...): runs an install of the build (cmake --install or
# cpack). Each rewrites the build's install_manifest.txt, the record that a
# real `make install` leaves for removing its files again; that record is
# put back afterwards.
function(run_install)
  set(manifest ${BUILD_DIR}/install_manifest.txt)
  set(saved ${SCRATCH}/install_manifest.saved)
  file(MAKE_DIRECTORY ${SCRATCH})
  if(EXISTS ${manifest})
    file(COPY_FILE ${manifest} ${saved})
  endif()
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result
    OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(EXISTS ${saved})
    file(COPY_FILE ${saved} ${manifest})
    file(REMOVE ${saved})
  else()
    file(REMOVE ${manifest})
  endif()
  if(NOT result EQUAL 0)
    list(JOIN ARGN " " command)
    message(FATAL_ERROR "${command} failed (${result}):\n${output}")
  endif()
endfunction()
