# The engine's dependency direction, checked: every #include of every source
# and header under ROOT (Code/Engine) against the table below. Each library
# compiles with the whole of Code/Engine on its include path, so a wrong-way
# include would otherwise build and link until the day it makes a cycle.
#
#   cmake -DROOT=<folder> -P CheckIncludes.cmake
#
# Prints "<file>:<line>: ..." for each include that goes the wrong way, and
# for each file or included folder that no row of the table covers (a new
# library needs its row), and fails when there is any.

cmake_minimum_required(VERSION 3.25)

if(NOT ROOT)
  message(FATAL_ERROR "CheckIncludes.cmake: no ROOT given")
endif()
get_filename_component(ROOT "${ROOT}" ABSOLUTE)

# One row per library: <name>_paths are its folders (ending in "/", subfolders
# included, so World/Interface is World's) or single files, the longest match
# deciding; <name>_adds are the libraries it builds on. A library may include
# itself, what it adds, and what those add in turn: World adds Graphics and so
# sees Platform and Foundation through it.
set(libraries Foundation Platform Script Graphics WorldStack World ScriptLibrary Engine Ardentview)

# Foundation's core includes nothing of ours.
set(Foundation_paths "Foundation/")
set(Foundation_adds)
set(Platform_paths "Platform/")
set(Platform_adds Foundation)
set(Script_paths "Script/")
set(Script_adds Foundation)
set(Graphics_paths "Graphics/")
set(Graphics_adds Platform)
# The frame loop, the world stack and the settings: below World, which derives
# from CodeSection, and above Platform, whose mouse keeps one of the settings.
set(WorldStack_paths "Foundation/Engine/")
set(WorldStack_adds Platform)
set(World_paths "World/")
set(World_adds Graphics Script WorldStack)
# The script functions see every subsystem below the engine.
set(ScriptLibrary_paths "ScriptLibrary/")
set(ScriptLibrary_adds World)
# The composition root: it creates every subsystem's managers, so it sees them
# all, and nothing but the program sees it.
set(Engine_paths "Foundation/Engine/Engine.h" "Foundation/Engine/Engine.cpp")
set(Engine_adds ScriptLibrary)
set(Ardentview_paths "Ardentview/")
set(Ardentview_adds Engine)

# What each library sees: itself and the closure of what it adds.
foreach(library ${libraries})
  set(seen ${library})
  set(pending ${${library}_adds})
  while(pending)
    list(POP_FRONT pending next)
    if(NOT next IN_LIST seen)
      list(APPEND seen ${next})
      list(APPEND pending ${${next}_adds})
    endif()
  endwhile()
  set(${library}_sees ${seen})
endforeach()

# The library whose row covers a path relative to ROOT, or "" for none.
function(library_of path out)
  set(best "")
  set(bestLength 0)
  foreach(library ${libraries})
    foreach(entry ${${library}_paths})
      string(LENGTH "${entry}" length)
      if(entry MATCHES "/$")
        string(SUBSTRING "${path}" 0 ${length} head)
        set(covered FALSE)
        if(head STREQUAL entry)
          set(covered TRUE)
        endif()
      else()
        set(covered FALSE)
        if(path STREQUAL entry)
          set(covered TRUE)
        endif()
      endif()
      if(covered AND length GREATER bestLength)
        set(best ${library})
        set(bestLength ${length})
      endif()
    endforeach()
  endforeach()
  set(${out} "${best}" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${ROOT}"
     "${ROOT}/*.h" "${ROOT}/*.hh" "${ROOT}/*.hpp" "${ROOT}/*.c" "${ROOT}/*.cc" "${ROOT}/*.cpp" "${ROOT}/*.cxx"
     "${ROOT}/*.inl" "${ROOT}/*.inc" "${ROOT}/*.ipp" "${ROOT}/*.def")

set(faults 0)
set(includeCount 0)
foreach(file ${files})
  library_of("${file}" from)
  if(from STREQUAL "")
    message(NOTICE "${ROOT}/${file}:1: in no library of the include table (cmake/CheckIncludes.cmake): give its folder a row")
    math(EXPR faults "${faults} + 1")
    continue()
  endif()

  file(STRINGS "${ROOT}/${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
  if(NOT lines)
    continue()
  endif()
  # The line numbers: each include line found in turn in the text, counting
  # the newlines before it.
  file(READ "${ROOT}/${file}" text)
  set(offset 0)
  set(lineNumber 1)
  get_filename_component(folder "${file}" DIRECTORY)
  foreach(line IN LISTS lines)
    string(SUBSTRING "${text}" ${offset} -1 rest)
    string(FIND "${rest}" "${line}" at)
    if(at LESS 0)
      set(at 0)
    endif()
    string(SUBSTRING "${rest}" 0 ${at} before)
    string(REGEX MATCHALL "\n" newlines "${before}")
    list(LENGTH newlines count)
    math(EXPR lineNumber "${lineNumber} + ${count}")
    string(LENGTH "${line}" length)
    math(EXPR offset "${offset} + ${at} + ${length}")

    if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*([\"<])([^\">]+)[\">]")
      continue()
    endif()
    set(form "${CMAKE_MATCH_1}")
    set(included "${CMAKE_MATCH_2}")
    math(EXPR includeCount "${includeCount} + 1")

    # A quoted include is looked for beside its file first, as the compiler
    # does, so that "../Graphics/X.h" is judged by where it lands; anything
    # else is relative to the include root.
    set(target "${included}")
    if(form STREQUAL "\"")
      set(beside "${ROOT}/${folder}/${included}")
      if(EXISTS "${beside}")
        cmake_path(NORMAL_PATH beside)
        file(RELATIVE_PATH target "${ROOT}" "${beside}")
        if(target MATCHES "^\\.\\./")
          continue()
        endif()
      endif()
    endif()

    library_of("${target}" to)
    if(to STREQUAL "")
      # System and third-party headers name no folder of ours.
      string(REGEX REPLACE "/.*" "" top "${target}")
      if(target MATCHES "/" AND IS_DIRECTORY "${ROOT}/${top}")
        message(NOTICE "${ROOT}/${file}:${lineNumber}: ${from} includes ${included}, in no library of the include table (cmake/CheckIncludes.cmake)")
        math(EXPR faults "${faults} + 1")
      endif()
      continue()
    endif()
    if(NOT to IN_LIST ${from}_sees)
      list(JOIN ${from}_sees ", " sees)
      message(NOTICE "${ROOT}/${file}:${lineNumber}: ${from} may not include ${included} (${to}): it sees ${sees}")
      math(EXPR faults "${faults} + 1")
    endif()
  endforeach()
endforeach()

list(LENGTH files fileCount)
if(faults GREATER 0)
  message(FATAL_ERROR "include directions: ${faults} wrong-way or unplaced includes in ${fileCount} files")
endif()
message(STATUS "include directions: ${includeCount} includes of ${fileCount} files checked, none goes the wrong way")
