# baduk_embed_resources(TARGET target [LIBRARY name] [SYMBOL symbol] [DEPENDS target...]
#                       ENTRIES TYPE NAME FILE [TYPE NAME FILE ...])
#
# Embeds files as the resource table of a library (platform/resources/Resources.h). Call it
# once per library, in the directory that defines the target. TYPE and NAME are
# case-insensitive ("BITMAP" baseb, "WAVE" toc, "TYPELIB" "#1"); FILE is relative to the
# current source directory unless absolute, and may be made at build time: files under
# ${BADUK_ASSET_DIR} bring the target baduk_assets in by themselves, other generated files
# name their producing targets in DEPENDS. The table is rebuilt when any file changes.
#
# SYMBOL defaults to baduk_module_resources, the table that HInstance() returns; tests that
# hold several tables in one program give each its own symbol.
include_guard(GLOBAL)

function(baduk_embed_resources)
  cmake_parse_arguments(R "" "TARGET;LIBRARY;SYMBOL" "ENTRIES;DEPENDS" ${ARGN})
  if(NOT R_TARGET OR NOT TARGET ${R_TARGET})
    message(FATAL_ERROR "baduk_embed_resources: TARGET '${R_TARGET}' is not a target")
  endif()
  if(R_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "baduk_embed_resources: unknown arguments ${R_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT R_LIBRARY)
    set(R_LIBRARY ${R_TARGET})
  endif()
  if(NOT R_SYMBOL)
    set(R_SYMBOL baduk_module_resources)
  endif()
  list(LENGTH R_ENTRIES count)
  math(EXPR rest "${count} % 3")
  if(rest)
    message(FATAL_ERROR "baduk_embed_resources(${R_TARGET}): ENTRIES must be TYPE NAME FILE triples")
  endif()

  set(manifest_text "")
  set(files "")
  set(deps ${R_DEPENDS})
  if(count GREATER 0)
    math(EXPR last "${count} - 1")
    foreach(i RANGE 0 ${last} 3)
      math(EXPR j "${i} + 1")
      math(EXPR k "${i} + 2")
      list(GET R_ENTRIES ${i} type)
      list(GET R_ENTRIES ${j} name)
      list(GET R_ENTRIES ${k} file)
      cmake_path(ABSOLUTE_PATH file BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} NORMALIZE)
      if(DEFINED BADUK_ASSET_DIR AND TARGET baduk_assets)
        cmake_path(IS_PREFIX BADUK_ASSET_DIR "${file}" NORMALIZE from_assets)
        if(from_assets)
          list(APPEND deps baduk_assets)
        endif()
      endif()
      string(APPEND manifest_text "${type}\t${name}\t${file}\n")
      list(APPEND files ${file})
    endforeach()
  endif()
  list(REMOVE_DUPLICATES deps)

  # Written only when it changes, so an unchanged list does not rebuild the table.
  set(manifest ${CMAKE_CURRENT_BINARY_DIR}/${R_TARGET}_${R_SYMBOL}.rclist)
  set(old_text "")
  if(EXISTS ${manifest})
    file(READ ${manifest} old_text)
  endif()
  if(NOT old_text STREQUAL manifest_text)
    file(WRITE ${manifest} "${manifest_text}")
  endif()

  set(output ${CMAKE_CURRENT_BINARY_DIR}/${R_TARGET}_${R_SYMBOL}.cpp)
  add_custom_command(
    OUTPUT ${output}
    COMMAND baduk_rescomp ${manifest} ${output} ${R_LIBRARY} ${R_SYMBOL}
    DEPENDS baduk_rescomp ${manifest} ${files} ${deps}
    COMMENT "Embedding resources of ${R_LIBRARY}"
    VERBATIM)
  target_sources(${R_TARGET} PRIVATE ${output})
endfunction()
