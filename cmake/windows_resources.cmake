# The resources every Windows program carries (packaging/windows/program.rc.in): the icon,
# rendered from the artwork by a Linux build's renderer, the version as Explorer shows it and
# the manifest (program.manifest.in).
set(ORVANTIS_HOST_BUILD "${PROJECT_SOURCE_DIR}/build" CACHE PATH
  "A Linux build of this tree, whose icon renderer and zarq-sim the Windows build uses")
set(ORVANTIS_RENDER_ICON ${ORVANTIS_HOST_BUILD}/packaging/orvantis_render_icon)
set(ORVANTIS_HOST_ZARQ_SIM ${ORVANTIS_HOST_BUILD}/sim/zarq-sim)
if(NOT EXISTS ${ORVANTIS_RENDER_ICON})
  message(FATAL_ERROR "The programs' icon is rendered by ${ORVANTIS_RENDER_ICON}, which is not "
    "built: build it first (cmake --build build --target orvantis_render_icon), or name another "
    "Linux build of this tree with -DORVANTIS_HOST_BUILD=FOLDER")
endif()

enable_language(RC)
set(ORVANTIS_WINDOWS_ICON ${CMAKE_BINARY_DIR}/orvantis.ico CACHE INTERNAL
  "The programs' icon, for the installer too")
add_custom_command(OUTPUT ${ORVANTIS_WINDOWS_ICON}
  COMMAND ${ORVANTIS_RENDER_ICON} ${PROJECT_SOURCE_DIR}/res/icons/128.svg 16,20,24,32,40,48,64,256
          ${ORVANTIS_WINDOWS_ICON}
  DEPENDS ${PROJECT_SOURCE_DIR}/res/icons/128.svg
  COMMENT "Rendering the programs' icon"
  VERBATIM)
add_custom_target(orvantis_windows_icon DEPENDS ${ORVANTIS_WINDOWS_ICON})

# The resources of the program `target`, which Explorer describes as `description`.
function(orvantis_windows_resources target description)
  set(ORVANTIS_RC_NAME ${target})
  set(ORVANTIS_RC_DESCRIPTION "${description}")
  set(ORVANTIS_RC_VERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.0.0)
  set(ORVANTIS_RC_MANIFEST ${CMAKE_CURRENT_BINARY_DIR}/${target}.manifest)
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/program.manifest.in ${ORVANTIS_RC_MANIFEST} @ONLY)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/program.rc.in ${rc} @ONLY)
  set_source_files_properties(${rc} PROPERTIES
    OBJECT_DEPENDS "${ORVANTIS_WINDOWS_ICON};${ORVANTIS_RC_MANIFEST}")
  target_sources(${target} PRIVATE ${rc})
  add_dependencies(${target} orvantis_windows_icon)
endfunction()
