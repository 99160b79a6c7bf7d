# SPDX-License-Identifier: MIT
# Run by CPack once the files are in the package's staging folder: Debian
# wants the manual pages compressed, a changelog beside the copyright file,
# and the binary without the compiler's notes, as dh_strip leaves it (CPack's
# strip keeps them). gzip -n leaves out the name and time, so that the same
# sources give the same package.
set(root ${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX})

function(gzip_into source target)
  execute_process(COMMAND gzip -9 -n -c ${source}
    OUTPUT_FILE ${target} RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "gzip failed on ${source}")
  endif()
endfunction()

foreach(folder man1 ja/man1)
  set(page ${root}/${CPACK_LUMETTA_MANDIR}/${folder}/lumetta.1)
  gzip_into(${page} ${page}.gz)
  file(REMOVE ${page})
endforeach()
gzip_into(${CPACK_LUMETTA_CHANGELOG} ${root}/${CPACK_LUMETTA_DOCDIR}/changelog.gz)

execute_process(COMMAND ${CPACK_LUMETTA_OBJCOPY} --remove-section=.comment --remove-section=.note
  ${root}/${CPACK_LUMETTA_BINDIR}/lumetta RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "objcopy failed on the staged lumetta")
endif()
