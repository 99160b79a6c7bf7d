# SPDX-License-Identifier: MIT
# Every source file of the tree names its licence in an SPDX line among its
# first three lines. Run as: cmake -DSOURCE_DIR=<tree> -P CheckLicenceLines.cmake
# Documents, pictures, the licence itself and captured test data carry none;
# nor do translations (.ts), which lupdate writes anew whole, without comments,
# nor the Debian files whose format has no comments (debian/changelog,
# debian/copyright, which holds the licence, and debian/source/format).

find_package(Git QUIET)
if(GIT_FOUND AND EXISTS ${SOURCE_DIR}/.git)
  execute_process(COMMAND ${GIT_EXECUTABLE} ls-files
    WORKING_DIRECTORY ${SOURCE_DIR} OUTPUT_VARIABLE listing RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "git ls-files failed in ${SOURCE_DIR}")
  endif()
  string(REGEX REPLACE "\n$" "" listing "${listing}")
  string(REPLACE "\n" ";" files "${listing}")
else()
  file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*)
  list(FILTER files EXCLUDE REGEX "^(build[^/]*|out|\\.git)/")
  # What a package build leaves in debian/.
  list(FILTER files EXCLUDE REGEX "^debian/(\\.debhelper|lumetta|lumetta-dbgsym|tmp)/")
  list(FILTER files EXCLUDE REGEX "^debian/(files|.*\\.substvars|.*\\.debhelper\\.log|debhelper-build-stamp)$")
endif()
list(FILTER files EXCLUDE REGEX "(^|/)fixtures/")
list(FILTER files EXCLUDE REGEX "(\\.md|\\.png|\\.bmp|\\.ts|^LICENSE|\\.gitignore)$")
list(FILTER files EXCLUDE REGEX "^debian/(changelog|copyright|source/format)$")

set(missing)
foreach(file ${files})
  if(NOT EXISTS ${SOURCE_DIR}/${file})
    continue()
  endif()
  file(STRINGS ${SOURCE_DIR}/${file} head LIMIT_COUNT 3)
  if(NOT head MATCHES "SPDX-License-Identifier: MIT")
    list(APPEND missing ${file})
  endif()
endforeach()
if(missing)
  list(JOIN missing "\n  " missing)
  message(FATAL_ERROR "No SPDX-License-Identifier line at the top of:\n  ${missing}")
endif()
list(LENGTH files count)
message(STATUS "${count} source files name their licence")
