# Keeps a library free of a dependency: the build fails when one of its source or header files
# includes a forbidden header, or when it links a forbidden library, directly or through what
# it links.
#
#   pelx_forbid_dependencies(<target>
#     REASON <text>            said with every refusal
#     [NAME <name>]            tells apart several calls on one target
#     [INCLUDES <regex>]       refuse every #include whose header name matches
#     [ALLOWED_INCLUDES <regex>]  accept includes that match this even when INCLUDES matches
#     [INCLUDE_ROOT <dir>]     INCLUDES refuses only headers found below this folder (so that
#                              a folder of the same name elsewhere on the include path passes);
#                              a header named with ".." that lies outside it is refused
#     [HEADER_DIRS <dir>...]   refuse every #include of a header of these folders, written as
#                              <Folder/Header> or as <Header> (a file directly in the folder)
#     [LINKS <regex>]          refuse every link item that matches, following the interface
#                              links of linked targets
#     [ALLOWED_LINKS <regex>]  accept link items that match this even when LINKS matches them
#                              (their own links are not followed)
#     [SOURCE_DIRS <dir>...]   folders whose .h, .hpp and .cpp files are scanned, subfolders
#                              included (default: the calling folder unless SOURCES are given)
#     [SOURCES <file>...])     files scanned besides those of SOURCE_DIRS
#
# Includes are scanned when CMake configures and again at build time, before the target is
# compiled, whenever a scanned file changed. Links are checked when the top-level CMakeLists
# has been read, so links added after the call count.
#
# The model library (App/Model/, QtCore and Qt Concurrent only) is meant to call, after
# find_package(Qt6 ... Gui Widgets) and its add_library, so that <QImage>, <QtGui/QImage>,
# <QtWidgets> and a link of Qt6::Gui all fail while <QObject> and Qt6::Concurrent pass:
#
#   pelx_qt_module_header_dirs(_qtGuiHeaders Gui Widgets)
#   pelx_forbid_dependencies(PelxCleanModel
#     REASON "the model library uses QtCore and Qt Concurrent only"
#     SOURCE_DIRS ${PROJECT_SOURCE_DIR}/App/Model
#     HEADER_DIRS ${_qtGuiHeaders}
#     LINKS "${PELX_QT_LINK_PATTERN}"
#     ALLOWED_LINKS "^Qt6?::(Core|Concurrent)$")

# A link item that names Qt: an imported target (Qt6::Gui) or a library file (libQt6Gui.so).
set(PELX_QT_LINK_PATTERN "(^|[/:])(lib)?Qt[0-9]*(::|[A-Z])")
set(_PELX_FORBID_SCRIPT ${CMAKE_CURRENT_LIST_FILE})

# The folders holding the headers of the Qt modules named (Gui Widgets ...), taken from their
# imported targets; the modules must have been found.
function(pelx_qt_module_header_dirs out)
  set(dirs)
  foreach(module IN LISTS ARGN)
    set(qtTarget Qt6::${module})
    if(NOT TARGET ${qtTarget})
      message(FATAL_ERROR "pelx_qt_module_header_dirs: ${qtTarget} was not found")
    endif()
    get_target_property(moduleDirs ${qtTarget} INTERFACE_INCLUDE_DIRECTORIES)
    list(FILTER moduleDirs INCLUDE REGEX "/Qt${module}$")
    list(APPEND dirs ${moduleDirs})
  endforeach()
  set(${out} ${dirs} PARENT_SCOPE)
endfunction()

# Fails when a file of `files` includes a header that `includes` matches (and `allowed` does not;
# when `root` is given, only a header found below it) or that lies in one of `headerDirs`. With a
# `root`, a header named with ".." is judged by every place the compiler may find it, each read
# from the root: from the including file's folder ("../Features/A.h") and from the root itself
# ("Model/../Features/A.h"), so neither way of climbing reaches a folder the name does not show;
# and one that reaches a header outside the root ("Base/../../App/Model/A.h") is refused, since
# no rule of the root's layers can judge it.
function(_pelx_scan_includes files includes allowed root headerDirs reason)
  set(refusals)
  foreach(file IN LISTS files)
    file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    get_filename_component(folder ${file} DIRECTORY)
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]*)[>\"].*" "\\1" header "${line}")
      set(names "${header}")
      set(outside)
      if(NOT root STREQUAL "" AND header MATCHES "(^|/)\\.\\.(/|$)")
        set(names)
        foreach(base IN ITEMS ${folder} ${root})
          cmake_path(ABSOLUTE_PATH header BASE_DIRECTORY ${base} NORMALIZE OUTPUT_VARIABLE landed)
          cmake_path(IS_PREFIX root "${landed}" NORMALIZE below)
          if(below)
            file(RELATIVE_PATH name ${root} ${landed})
            list(APPEND names "${name}")
          elseif(EXISTS "${landed}" AND NOT IS_DIRECTORY "${landed}")
            set(outside "${landed}")
          endif()
        endforeach()
      endif()
      if(outside)
        list(APPEND refusals "  ${file}: #include ${header} (reaches ${outside}, outside ${root})")
        continue()
      endif()
      set(refused FALSE)
      foreach(name IN LISTS names)
        if(NOT includes STREQUAL "" AND name MATCHES "${includes}"
            AND (allowed STREQUAL "" OR NOT name MATCHES "${allowed}")
            AND (root STREQUAL "" OR EXISTS ${root}/${name}))
          set(refused TRUE)
        endif()
      endforeach()
      foreach(dir IN LISTS headerDirs)
        get_filename_component(folder ${dir} NAME)
        if(header MATCHES "^${folder}/" OR (NOT header MATCHES "/" AND EXISTS ${dir}/${header}))
          set(refused TRUE)
        endif()
      endforeach()
      if(refused)
        list(APPEND refusals "  ${file}: #include ${header}")
      endif()
    endforeach()
  endforeach()
  if(refusals)
    list(JOIN refusals "\n" text)
    message(FATAL_ERROR "Forbidden includes (${reason}):\n${text}")
  endif()
endfunction()

function(_pelx_check_links target)
  get_target_property(forbidden ${target} PELX_FORBIDDEN_LINKS)
  get_target_property(allowed ${target} PELX_ALLOWED_LINKS)
  get_target_property(reason ${target} PELX_FORBIDDEN_REASON)
  get_target_property(direct ${target} LINK_LIBRARIES)
  get_target_property(interface ${target} INTERFACE_LINK_LIBRARIES)
  set(pending)
  foreach(list IN ITEMS direct interface)
    if(${list})
      list(APPEND pending ${${list}})
    endif()
  endforeach()
  set(seen)
  while(pending)
    list(POP_FRONT pending item)
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" item "${item}")
    if(item IN_LIST seen)
      continue()
    endif()
    list(APPEND seen "${item}")
    if(allowed AND item MATCHES "${allowed}")
      continue()
    endif()
    if(item MATCHES "${forbidden}")
      message(FATAL_ERROR "${target} must not link ${item} (${reason})")
    endif()
    if(TARGET "${item}")
      get_target_property(next "${item}" INTERFACE_LINK_LIBRARIES)
      if(next)
        list(APPEND pending ${next})
      endif()
    endif()
  endwhile()
endfunction()

function(pelx_forbid_dependencies target)
  cmake_parse_arguments(PARSE_ARGV 1 arg ""
    "NAME;REASON;INCLUDES;ALLOWED_INCLUDES;INCLUDE_ROOT;LINKS;ALLOWED_LINKS" "HEADER_DIRS;SOURCE_DIRS;SOURCES")
  if(NOT arg_REASON)
    message(FATAL_ERROR "pelx_forbid_dependencies(${target}): REASON is required")
  endif()
  if(NOT arg_SOURCE_DIRS AND NOT arg_SOURCES)
    set(arg_SOURCE_DIRS ${CMAKE_CURRENT_SOURCE_DIR})
  endif()

  if(arg_INCLUDES OR arg_HEADER_DIRS OR arg_INCLUDE_ROOT)
    set(files ${arg_SOURCES})
    foreach(dir IN LISTS arg_SOURCE_DIRS)
      file(GLOB_RECURSE dirFiles CONFIGURE_DEPENDS ${dir}/*.h ${dir}/*.hpp ${dir}/*.cpp)
      list(APPEND files ${dirFiles})
    endforeach()
    _pelx_scan_includes("${files}" "${arg_INCLUDES}" "${arg_ALLOWED_INCLUDES}" "${arg_INCLUDE_ROOT}"
      "${arg_HEADER_DIRS}" "${arg_REASON}")

    # The same scan at build time, so an include added to an existing file fails the build.
    set(check ${target})
    if(arg_NAME)
      set(check ${target}_${arg_NAME})
    endif()
    set(settings ${CMAKE_CURRENT_BINARY_DIR}/${check}-forbidden-includes.cmake)
    file(CONFIGURE OUTPUT ${settings} CONTENT [[
set(files [==[@files@]==])
set(includes [==[@arg_INCLUDES@]==])
set(allowed [==[@arg_ALLOWED_INCLUDES@]==])
set(root [==[@arg_INCLUDE_ROOT@]==])
set(headerDirs [==[@arg_HEADER_DIRS@]==])
set(reason [==[@arg_REASON@]==])
]] @ONLY)
    set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${check}-forbidden-includes.stamp)
    add_custom_command(OUTPUT ${stamp}
      COMMAND ${CMAKE_COMMAND} -DPELX_FORBID_SETTINGS=${settings} -P ${_PELX_FORBID_SCRIPT}
      COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
      DEPENDS ${files} ${settings} ${_PELX_FORBID_SCRIPT}
      COMMENT "Checking the includes of ${check}"
      VERBATIM)
    add_custom_target(${check}_forbidden_includes DEPENDS ${stamp})
    add_dependencies(${target} ${check}_forbidden_includes)
  endif()

  if(arg_LINKS)
    set_target_properties(${target} PROPERTIES PELX_FORBIDDEN_LINKS "${arg_LINKS}"
      PELX_ALLOWED_LINKS "${arg_ALLOWED_LINKS}" PELX_FORBIDDEN_REASON "${arg_REASON}")
    cmake_language(EVAL CODE
      "cmake_language(DEFER DIRECTORY [[${CMAKE_SOURCE_DIR}]] CALL _pelx_check_links [[${target}]])")
  endif()
endfunction()

# Stops the configuration when a folder below `root`/`folder` (the root itself when `folder` is
# empty) holds sources but is neither one of `layers` nor a folder whose subfolders are.
function(_pelx_check_layer_coverage root folder layers target order)
  set(dir ${root})
  set(lead)
  if(NOT folder STREQUAL "")
    set(dir ${root}/${folder})
    set(lead ${folder}/)
  endif()
  file(GLOB children LIST_DIRECTORIES true CONFIGURE_DEPENDS RELATIVE ${dir} ${dir}/*)
  foreach(child IN LISTS children)
    set(path ${lead}${child})
    if(NOT IS_DIRECTORY ${dir}/${child})
      if(NOT folder STREQUAL "" AND child MATCHES "\\.(h|hpp|cpp)$")
        message(FATAL_ERROR "${root}/${path}: sources of ${folder}/ go in its subfolders")
      endif()
      continue()
    endif()
    if(path IN_LIST layers)
      continue()
    endif()
    set(split FALSE)
    foreach(layer IN LISTS layers)
      string(FIND "${layer}" "${path}/" at)
      if(at EQUAL 0)
        set(split TRUE)
      endif()
    endforeach()
    if(split)
      _pelx_check_layer_coverage(${root} ${path} "${layers}" ${target} "${order}")
      continue()
    endif()
    file(GLOB_RECURSE sources ${root}/${path}/*.h ${root}/${path}/*.hpp ${root}/${path}/*.cpp)
    if(sources)
      message(FATAL_ERROR "${root}/${path} holds sources but is in no layer (${order}): "
        "add it to the layers of ${target}")
    endif()
  endforeach()
endfunction()

# Keeps the folders of a tree in one-way layers: the build fails when a file includes a header
# of a folder above its own. Includes are written from the root (<Folder/Header.h>); one that
# climbs ("../Folder/Header.h") is judged by the header it reaches, and refused when that header
# lies outside the root. A header found by its name elsewhere on the include path (a library's
# folder of the same name) is not the layer's.
#
#   pelx_forbid_back_includes(<target>
#     ROOT <dir>              the folder include names start from
#     LAYERS <folder>...)     its folders, top layer first; a file may include headers of its
#                             own folder and of the folders after it. "<folder>/*" makes each
#                             subfolder a layer of its own at that height: siblings do not
#                             include each other. "<folder>/<subfolder>" layers order the
#                             subfolders of a folder among themselves: every subfolder of it
#                             that holds sources must then be named, and no source may sit
#                             directly in it.
#
# Every folder of ROOT that holds sources must be named (files directly in ROOT sit above every
# layer), so a new folder cannot slip past the rules; no file of ROOT climbs out of it. The checks run before <target> builds.
function(pelx_forbid_back_includes target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "ROOT" "LAYERS")
  if(NOT arg_ROOT OR NOT arg_LAYERS)
    message(FATAL_ERROR "pelx_forbid_back_includes(${target}): ROOT and LAYERS are required")
  endif()
  set(folders)
  foreach(layer IN LISTS arg_LAYERS)
    string(REGEX REPLACE "/\\*$" "" folder "${layer}")
    list(APPEND folders ${folder})
  endforeach()
  list(JOIN arg_LAYERS " > " order)

  _pelx_check_layer_coverage(${arg_ROOT} "" "${folders}" ${target} "${order}")

  set(above)
  foreach(layer IN LISTS arg_LAYERS)
    string(REGEX REPLACE "/\\*$" "" folder "${layer}")
    if(NOT layer STREQUAL folder)
      # Each subfolder is a room that may not include its siblings.
      file(GLOB rooms LIST_DIRECTORIES true CONFIGURE_DEPENDS RELATIVE ${arg_ROOT}/${folder}
        ${arg_ROOT}/${folder}/*)
      foreach(room IN LISTS rooms)
        if(NOT IS_DIRECTORY ${arg_ROOT}/${folder}/${room})
          if(room MATCHES "\\.(h|hpp|cpp)$")
            message(FATAL_ERROR "${arg_ROOT}/${folder}/${room}: sources of ${folder}/ go in its subfolders")
          endif()
          continue()
        endif()
        set(refused ${above} ${folder})
        list(JOIN refused "|" refused)
        string(MAKE_C_IDENTIFIER "layer_${folder}_${room}" name)
        pelx_forbid_dependencies(${target} NAME ${name}
          REASON "${folder}/${room} includes only itself and the layers below ${folder} (${order})"
          SOURCE_DIRS ${arg_ROOT}/${folder}/${room}
          INCLUDES "^(${refused})/" INCLUDE_ROOT ${arg_ROOT}
          ALLOWED_INCLUDES "^${folder}/${room}/")
      endforeach()
    elseif(above)
      list(JOIN above "|" refused)
      string(MAKE_C_IDENTIFIER "layer_${folder}" name)
      pelx_forbid_dependencies(${target} NAME ${name}
        REASON "${folder} includes only itself and the layers below it (${order})"
        SOURCE_DIRS ${arg_ROOT}/${folder}
        INCLUDES "^(${refused})/" INCLUDE_ROOT ${arg_ROOT})
    else()
      string(MAKE_C_IDENTIFIER "layer_${folder}" name)
      pelx_forbid_dependencies(${target} NAME ${name}
        REASON "${folder} includes only headers below ${arg_ROOT}"
        SOURCE_DIRS ${arg_ROOT}/${folder} INCLUDE_ROOT ${arg_ROOT})
    endif()
    list(APPEND above ${folder})
  endforeach()
  # Files directly in the root sit above every layer, and inside the root too.
  file(GLOB loose CONFIGURE_DEPENDS ${arg_ROOT}/*.h ${arg_ROOT}/*.hpp ${arg_ROOT}/*.cpp)
  if(loose)
    pelx_forbid_dependencies(${target} NAME root REASON "includes only headers below ${arg_ROOT}"
      SOURCES ${loose} INCLUDE_ROOT ${arg_ROOT})
  endif()
endfunction()

# Run as a script (cmake -P) by the build-time check.
if(CMAKE_SCRIPT_MODE_FILE AND DEFINED PELX_FORBID_SETTINGS)
  include(${PELX_FORBID_SETTINGS})
  _pelx_scan_includes("${files}" "${includes}" "${allowed}" "${root}" "${headerDirs}" "${reason}")
endif()
