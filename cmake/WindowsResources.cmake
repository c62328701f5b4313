# tw_windows_resources(TARGET DESCRIPTION): on Windows, the program's icon and its
# version information (resources/windows/tintwork.rc.in) compiled into TARGET.
# The icon file is made from the PNG icons, every size in one .ico.
set(TW_ICON_SIZES 16 24 32 48 64 128 256)
set(TW_WINDOWS_ICON ${CMAKE_BINARY_DIR}/tintwork.ico)
if(WIN32 AND NOT TARGET tw_windows_icon)
    find_program(TW_MAGICK NAMES magick convert REQUIRED)
    set(icon_pngs)
    foreach(size ${TW_ICON_SIZES})
        list(APPEND icon_pngs ${CMAKE_SOURCE_DIR}/resources/images/tintwork-${size}.png)
    endforeach()
    add_custom_command(OUTPUT ${TW_WINDOWS_ICON}
        COMMAND ${TW_MAGICK} ${icon_pngs} ${TW_WINDOWS_ICON}
        DEPENDS ${icon_pngs}
        COMMENT "Making the Windows icon")
    add_custom_target(tw_windows_icon DEPENDS ${TW_WINDOWS_ICON})
endif()

function(tw_windows_resources target description)
    if(NOT WIN32)
        return()
    endif()
    set(TW_RC_NAME ${target})
    set(TW_RC_DESCRIPTION ${description})
    set(rc ${CMAKE_BINARY_DIR}/generated/${target}.rc)
    configure_file(${CMAKE_SOURCE_DIR}/resources/windows/tintwork.rc.in ${rc} @ONLY)
    target_sources(${target} PRIVATE ${rc})
    set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS ${TW_WINDOWS_ICON})
    target_include_directories(${target} PRIVATE ${CMAKE_BINARY_DIR})
    add_dependencies(${target} tw_windows_icon)
endfunction()
