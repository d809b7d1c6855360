# The folder layers (cmake/layers.txt): TT_LAYERS, the folders lowest first, and TT_LAYER_DEPS_<folder>,
# the folders each one depends on.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${CMAKE_CURRENT_LIST_DIR}/layers.txt")
file(STRINGS "${CMAKE_CURRENT_LIST_DIR}/layers.txt" tt_layer_lines REGEX "^[a-z_]+:")
set(TT_LAYERS)
foreach(line IN LISTS tt_layer_lines)
  string(REGEX MATCH "^([a-z_]+):(.*)$" tt_match "${line}")
  set(tt_folder "${CMAKE_MATCH_1}")
  string(STRIP "${CMAKE_MATCH_2}" tt_deps)
  separate_arguments(tt_deps UNIX_COMMAND "${tt_deps}")
  foreach(d IN LISTS tt_deps)
    if(NOT d IN_LIST TT_LAYERS)
      message(FATAL_ERROR "cmake/layers.txt: ${tt_folder} depends on ${d}, which is not a layer below it")
    endif()
  endforeach()
  list(APPEND TT_LAYERS "${tt_folder}")
  set(TT_LAYER_DEPS_${tt_folder} ${tt_deps})
endforeach()

# tt_layer_headers(TARGET FOLDER): TARGET's users see FOLDER's headers, as "FOLDER/name.h". The include
# folder holds only a link to FOLDER, so the source root (and with it every other folder) stays out of
# the include path.
function(tt_layer_headers target folder)
  set(dir "${PROJECT_BINARY_DIR}/layers/${folder}")
  if(NOT EXISTS "${dir}/${folder}")
    file(MAKE_DIRECTORY "${dir}")
    file(CREATE_LINK "${PROJECT_SOURCE_DIR}/${folder}" "${dir}/${folder}" SYMBOLIC)
  endif()
  target_include_directories(${target} PUBLIC "${dir}")
endfunction()

# tt_layer(TARGET FOLDER): TARGET is FOLDER's library: it sees FOLDER's headers and links the libraries
# of the folders FOLDER depends on (seeing their headers through them), and nothing else.
function(tt_layer target folder)
  if(NOT folder IN_LIST TT_LAYERS)
    message(FATAL_ERROR "tt_layer: ${folder}/ has no line in cmake/layers.txt")
  endif()
  tt_layer_headers(${target} ${folder})
  foreach(dep IN LISTS TT_LAYER_DEPS_${folder})
    if(TARGET tt_${dep})
      target_link_libraries(${target} PUBLIC tt_${dep})
    endif()
  endforeach()
endfunction()

# tt_layer_closure(FOLDER OUT): the folders FOLDER sees (its dependencies and theirs, not itself).
function(tt_layer_closure folder out)
  set(seen)
  set(todo ${TT_LAYER_DEPS_${folder}})
  while(todo)
    list(POP_FRONT todo d)
    if(NOT d IN_LIST seen)
      list(APPEND seen ${d})
      list(APPEND todo ${TT_LAYER_DEPS_${d}})
    endif()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()
