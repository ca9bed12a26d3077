# The layers of src/, read from src/Layers.txt, and the link check that holds the build to them.

# The target of a folder: pelwick_documents_model for documents/model, pelwick for "." (main.cpp).
function(pelwick_layer_target out folder)
    if(folder STREQUAL ".")
        set(${out} pelwick PARENT_SCOPE)
    else()
        string(REPLACE "/" "_" name "${folder}")
        set(${out} pelwick_${name} PARENT_SCOPE)
    endif()
endfunction()

# Sets PELWICK_FOLDERS, the folders in the table's order, and PELWICK_USES_<target>, the folders
# each may use directly.
function(pelwick_read_layers table)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${table})
    file(STRINGS ${table} lines)
    set(folders)
    foreach(line IN LISTS lines)
        if(line MATCHES "^[ \t]*(#|$)")
            continue()
        endif()
        if(NOT line MATCHES "^([^: \t]+):(.*)$")
            message(FATAL_ERROR "${table}: not a folder and its uses: ${line}")
        endif()
        set(folder ${CMAKE_MATCH_1})
        separate_arguments(uses UNIX_COMMAND "${CMAKE_MATCH_2}")
        foreach(used IN LISTS uses)
            if(NOT used IN_LIST folders)
                message(FATAL_ERROR "${table}: ${folder} uses ${used}, which is not listed above it")
            endif()
        endforeach()
        list(APPEND folders ${folder})
        pelwick_layer_target(target ${folder})
        set(PELWICK_USES_${target} ${uses} PARENT_SCOPE)
    endforeach()
    set(PELWICK_FOLDERS ${folders} PARENT_SCOPE)
endfunction()

# A static library leaves its undefined symbols to the final link, where an upper layer's code
# may well define them. So each layer is also linked on its own, whole, into a shared object
# that may leave nothing undefined, beside only the libraries it may use: a function of a layer
# above or beside it, called without an include, fails there. ELF linkers only.
function(pelwick_check_layer_links)
    if(WIN32 OR APPLE)
        return()
    endif()
    set(empty ${CMAKE_CURRENT_BINARY_DIR}/layer_check.cpp)
    file(WRITE ${empty} "// The layer link checks take their code from the layer's library alone.\n")
    foreach(folder IN LISTS PELWICK_FOLDERS)
        if(folder STREQUAL ".")
            continue()
        endif()
        pelwick_layer_target(layer ${folder})
        add_library(${layer}_linkcheck SHARED ${empty})
        target_link_libraries(${layer}_linkcheck PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${layer}>")
        target_link_options(${layer}_linkcheck PRIVATE LINKER:--no-undefined)
    endforeach()
endfunction()
