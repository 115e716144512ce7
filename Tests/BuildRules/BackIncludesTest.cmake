# Shows that the layer rules fail the build on a back-include. Builds a small tree with the
# application's folders (two sections under Features/) and one with the core's modules (Platform's
# groups among them), configures them with the same rule and layers as App/ and PelxCleanCore/,
# then adds one include at a time to a file that already exists and builds: a back-include,
# written from the root or climbing with "..", must fail the build and name the file, as must one
# that climbs out of its tree; an include down must not.
#
#   cmake -DPELX_SOURCE_DIR=<repo> -DPELX_LAYERS=<application layers, comma separated>
#         -DPELX_CORE_LAYERS=<core layers, comma separated> -DWORK_DIR=<dir>
#         -DGENERATOR=<generator> -P BackIncludesTest.cmake

set(tree ${WORK_DIR}/tree)
file(REMOVE_RECURSE ${WORK_DIR})

# One header and one source a folder of `root`; "<folder>/*" gets the sections A and B.
function(make_layers root layers)
  foreach(layer IN LISTS layers)
    set(folders ${layer})
    if(layer MATCHES "^(.*)/\\*$")
      set(folders ${CMAKE_MATCH_1}/A ${CMAKE_MATCH_1}/B)
    endif()
    foreach(folder IN LISTS folders)
      string(MAKE_C_IDENTIFIER ${folder} name)
      file(WRITE ${tree}/${root}/${folder}/${name}.h "#pragma once\n")
      file(WRITE ${tree}/${root}/${folder}/${name}.cpp "#include \"${folder}/${name}.h\"\n")
    endforeach()
  endforeach()
endfunction()

string(REPLACE "," ";" appLayers "${PELX_LAYERS}")
string(REPLACE "," ";" coreLayers "${PELX_CORE_LAYERS}")
make_layers(App "${appLayers}")
make_layers(Core "${coreLayers}")
# A file directly in the application's root, above every layer.
file(WRITE ${tree}/App/main.cpp "#include \"Shell/Shell.h\"\n")
# A library folder of the same name as an application folder, outside the tree.
file(WRITE ${tree}/Library/Platform/Process/Folders.h "#pragma once\n")

string(REPLACE ";" " " appWords "${appLayers}")
string(REPLACE ";" " " coreWords "${coreLayers}")
file(WRITE ${tree}/CMakeLists.txt "cmake_minimum_required(VERSION 3.25)
project(BackIncludes NONE)
include(${PELX_SOURCE_DIR}/cmake/ForbidDependencies.cmake)
add_custom_target(app ALL)
pelx_forbid_back_includes(app ROOT \${CMAKE_CURRENT_SOURCE_DIR}/App LAYERS ${appWords})
add_custom_target(core ALL)
pelx_forbid_back_includes(core ROOT \${CMAKE_CURRENT_SOURCE_DIR}/Core LAYERS ${coreWords})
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

# file (below the tree) | include added | refused
set(cases
  "App/Platform/Platform.cpp|DesignSystem/DesignSystem.h|yes"
  "App/DesignSystem/DesignSystem.cpp|ScreenParts/ScreenParts.h|yes"
  "App/ScreenParts/ScreenParts.cpp|Shell/Shell.h|yes"
  "App/ScreenParts/ScreenParts.cpp|Features/A/Features_A.h|yes"
  "App/ScreenParts/ScreenParts.cpp|../Features/A/Features_A.h|yes"
  "App/Features/A/Features_A.cpp|Shell/Shell.h|yes"
  "App/Features/A/Features_A.cpp|../../Shell/Shell.h|yes"
  "App/Features/A/Features_A.cpp|Features/B/Features_B.h|yes"
  "App/Features/A/Features_A.cpp|../B/Features_B.h|yes"
  "App/Features/A/Features_A.cpp|Features/A/../B/Features_B.h|yes"
  "App/Model/Model.cpp|Platform/Platform.h|yes"
  "App/Model/Model.cpp|DesignSystem/DesignSystem.h|yes"
  "App/Model/Model.cpp|Model/../Features/A/Features_A.h|yes"
  "App/Shell/Shell.cpp|Features/A/Features_A.h|no"
  "App/Features/B/Features_B.cpp|ScreenParts/ScreenParts.h|no"
  "App/Features/B/Features_B.cpp|Model/Model.h|no"
  "App/Features/B/Features_B.cpp|../../Model/Model.h|no"
  "App/Features/B/Features_B.cpp|Features/B/../../Model/Model.h|no"
  "App/DesignSystem/DesignSystem.cpp|Platform/Platform.h|no"
  "App/Model/Model.cpp|Platform/Process/Folders.h|no"
  "Core/Platform/Files/Platform_Files.cpp|StorageAccounting/StorageAccounting.h|yes"
  "Core/Platform/Files/Platform_Files.cpp|../../StorageAccounting/StorageAccounting.h|yes"
  "Core/Platform/Files/Platform_Files.cpp|Platform/Volumes/Platform_Volumes.h|yes"
  "Core/Platform/Files/Platform_Files.cpp|../Volumes/Platform_Volumes.h|yes"
  "Core/Platform/Volumes/Platform_Volumes.cpp|Platform/Process/Platform_Process.h|yes"
  "Core/Platform/Trash/Platform_Trash.cpp|Platform/Bundles/Platform_Bundles.h|yes"
  "Core/Platform/Volumes/Platform_Volumes.cpp|Platform/Files/Platform_Files.h|no"
  "Core/Platform/Bundles/Platform_Bundles.cpp|Platform/Process/Platform_Process.h|no"
  "Core/Base/Base.cpp|Platform/Files/Platform_Files.h|yes"
  "Core/Base/Base.cpp|Base/../StorageAccounting/StorageAccounting.h|yes"
  "Core/Base/Base.cpp|Base/../../App/Model/Model.h|yes"
  "Core/Base/Base.cpp|../../App/Model/Model.h|yes"
  "App/Platform/Platform.cpp|Platform/../../Core/Base/Base.h|yes"
  "App/Shell/Shell.cpp|../../Core/Base/Base.h|yes"
  "App/main.cpp|../Core/Base/Base.h|yes"
  "Core/Reporting/Reporting.cpp|Reporting/../../App/Model/Model.h|yes"
  "Core/FileScanner/FileScanner.cpp|CleanupPlanner/CleanupPlanner.h|yes"
  "Core/StorageAccounting/StorageAccounting.cpp|Platform/Platform.h|no"
  "Core/Reporting/Reporting.cpp|Base/Base.h|no")

set(failures)
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 file)
  list(GET fields 1 header)
  list(GET fields 2 refused)
  file(READ ${tree}/${file} original)
  file(APPEND ${tree}/${file} "#include \"${header}\"\n")
  run(build ${CMAKE_COMMAND} --build ${WORK_DIR}/build)
  file(WRITE ${tree}/${file} "${original}")
  if(refused STREQUAL "yes")
    string(FIND "${build_out}" "${tree}/${file}: #include ${header}" named)
    if(build_code EQUAL 0)
      list(APPEND failures "${file} including ${header} built")
    elseif(named EQUAL -1)
      list(APPEND failures "${file} including ${header} failed without naming it:\n${build_out}")
    endif()
  elseif(NOT build_code EQUAL 0)
    list(APPEND failures "${file} including ${header} was refused:\n${build_out}")
  endif()
endforeach()

# A folder in no layer, or a source beside the Platform groups, stops the configuration rather
# than going unchecked.
# file added (below the tree) | the refusal
set(strays
  "App/Extra/Extra.cpp|App/Extra holds sources but is in no layer"
  "Core/Platform/Extra/Extra.cpp|Core/Platform/Extra holds sources but is in no layer"
  "Core/Platform/Extra.cpp|Core/Platform/Extra.cpp: sources of Platform/ go in its subfolders")
foreach(stray IN LISTS strays)
  string(REPLACE "|" ";" fields "${stray}")
  list(GET fields 0 file)
  list(GET fields 1 refusal)
  file(WRITE ${tree}/${file} "\n")
  run(configure ${CMAKE_COMMAND} -S ${tree} -B ${WORK_DIR}/build)
  file(REMOVE ${tree}/${file})
  # CMake wraps the message's words: compare with the white space folded.
  string(REGEX REPLACE "[ \n]+" " " said "${configure_out}")
  string(FIND "${said}" "${tree}/${refusal}" named)
  if(configure_code EQUAL 0 OR named EQUAL -1)
    list(APPEND failures "${file} was accepted outside the layers:\n${configure_out}")
  endif()
endforeach()

if(failures)
  list(JOIN failures "\n" text)
  message(FATAL_ERROR "${text}")
endif()
