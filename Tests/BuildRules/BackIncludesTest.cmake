# Shows that the application's layer rules fail the build on a back-include. Builds a small tree
# with the application's folders (two sections under Features/), configures it with the same
# rule and layers as App/, then adds one include at a time to a file that already exists and
# builds: a back-include must fail the build and name the file, an include down must not.
#
#   cmake -DPELX_SOURCE_DIR=<repo> -DPELX_LAYERS=<layers, comma separated> -DWORK_DIR=<dir>
#         -DGENERATOR=<generator> -P BackIncludesTest.cmake

string(REPLACE "," ";" layers "${PELX_LAYERS}")
set(tree ${WORK_DIR}/tree)
set(root ${tree}/App)
file(REMOVE_RECURSE ${WORK_DIR})

# One header and one source a folder; "<folder>/*" gets the sections A and B.
set(folders)
foreach(layer IN LISTS layers)
  if(layer MATCHES "^(.*)/\\*$")
    list(APPEND folders ${CMAKE_MATCH_1}/A ${CMAKE_MATCH_1}/B)
  else()
    list(APPEND folders ${layer})
  endif()
endforeach()
foreach(folder IN LISTS folders)
  string(MAKE_C_IDENTIFIER ${folder} name)
  file(WRITE ${root}/${folder}/${name}.h "#pragma once\n")
  file(WRITE ${root}/${folder}/${name}.cpp "#include \"${folder}/${name}.h\"\n")
endforeach()
# A library folder of the same name as an application folder, outside the tree.
file(WRITE ${tree}/Library/Platform/Process/Folders.h "#pragma once\n")

string(REPLACE ";" " " layerWords "${layers}")
file(WRITE ${tree}/CMakeLists.txt "cmake_minimum_required(VERSION 3.25)
project(BackIncludes NONE)
include(${PELX_SOURCE_DIR}/cmake/ForbidDependencies.cmake)
add_custom_target(app ALL)
pelx_forbid_back_includes(app ROOT \${CMAKE_CURRENT_SOURCE_DIR}/App LAYERS ${layerWords})
")

function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE out)
  set(${what}_code ${code} PARENT_SCOPE)
  set(${what}_out "${out}" PARENT_SCOPE)
endfunction()

run(configure ${CMAKE_COMMAND} -S ${tree} -B ${WORK_DIR}/build -G ${GENERATOR})
if(NOT configure_code EQUAL 0)
  message(FATAL_ERROR "The tree without back-includes does not configure:\n${configure_out}")
endif()

# file | include added | refused
set(cases
  "Platform/Platform.cpp|DesignSystem/DesignSystem.h|yes"
  "DesignSystem/DesignSystem.cpp|ScreenParts/ScreenParts.h|yes"
  "ScreenParts/ScreenParts.cpp|Shell/Shell.h|yes"
  "ScreenParts/ScreenParts.cpp|Features/A/Features_A.h|yes"
  "Features/A/Features_A.cpp|Shell/Shell.h|yes"
  "Features/A/Features_A.cpp|Features/B/Features_B.h|yes"
  "Model/Model.cpp|Platform/Platform.h|yes"
  "Model/Model.cpp|DesignSystem/DesignSystem.h|yes"
  "Shell/Shell.cpp|Features/A/Features_A.h|no"
  "Features/B/Features_B.cpp|ScreenParts/ScreenParts.h|no"
  "Features/B/Features_B.cpp|Model/Model.h|no"
  "DesignSystem/DesignSystem.cpp|Platform/Platform.h|no"
  "Model/Model.cpp|Platform/Process/Folders.h|no")

set(failures)
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 file)
  list(GET fields 1 header)
  list(GET fields 2 refused)
  file(READ ${root}/${file} original)
  file(APPEND ${root}/${file} "#include \"${header}\"\n")
  run(build ${CMAKE_COMMAND} --build ${WORK_DIR}/build)
  file(WRITE ${root}/${file} "${original}")
  if(refused STREQUAL "yes")
    string(FIND "${build_out}" "${root}/${file}: #include ${header}" named)
    if(build_code EQUAL 0)
      list(APPEND failures "${file} including ${header} built")
    elseif(named EQUAL -1)
      list(APPEND failures "${file} including ${header} failed without naming it:\n${build_out}")
    endif()
  elseif(NOT build_code EQUAL 0)
    list(APPEND failures "${file} including ${header} was refused:\n${build_out}")
  endif()
endforeach()

# A folder in no layer stops the configuration rather than going unchecked.
file(WRITE ${root}/Extra/Extra.cpp "#include \"Shell/Shell.h\"\n")
run(configure ${CMAKE_COMMAND} -S ${tree} -B ${WORK_DIR}/build)
# CMake wraps the message's words: compare with the white space folded.
string(REGEX REPLACE "[ \n]+" " " said "${configure_out}")
string(FIND "${said}" "${root}/Extra holds sources but is in no layer" named)
if(configure_code EQUAL 0 OR named EQUAL -1)
  list(APPEND failures "a folder in no layer was accepted:\n${configure_out}")
endif()

if(failures)
  list(JOIN failures "\n" text)
  message(FATAL_ERROR "${text}")
endif()
