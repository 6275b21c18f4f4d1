# The program's version is written once, in CMakeLists.txt's project(); this
# hands it to the version resource (ui/QuilloLLK.rc) through the configured
# header version.h. scripts/release reads the same project() for the zip's
# name and BUILDINFO.
#
# Windows keeps a file's version as four numbers; the resource gets
# MAJOR.MINOR.PATCH and a fourth number of 0, so the version must have
# exactly three.
if(NOT PROJECT_VERSION MATCHES "^[0-9]+\\.[0-9]+\\.[0-9]+$")
  message(FATAL_ERROR "project(${PROJECT_NAME} VERSION ${PROJECT_VERSION}): the version must be MAJOR.MINOR.PATCH, "
    "three numbers, as the zip's name and the version resource give it")
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/version.h.in ${LLK_CONFIGURED_DIR}/version.h @ONLY)
