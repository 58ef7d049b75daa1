# SPDX-License-Identifier: GPL-3.0-or-later
# Run by CPack once it has written the .deb files (CPACK_POST_BUILD_SCRIPTS). Each package is
# unpacked as it is, its files dated to the changelog's time, and packed again by dpkg-deb,
# which also dates the archive's members from SOURCE_DATE_EPOCH, sorts them and makes root
# their owner: two builds of one commit then give the same bytes.
find_program(DPKG_DEB dpkg-deb REQUIRED)
foreach(deb IN LISTS CPACK_PACKAGE_FILES)
  if(NOT deb MATCHES "\\.deb$")
    continue()
  endif()
  set(tree "${deb}.tree")
  file(REMOVE_RECURSE "${tree}")
  execute_process(COMMAND ${DPKG_DEB} --raw-extract "${deb}" "${tree}" COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND find "${tree}" -exec touch --no-dereference --date=@${CPACK_DUNIVO_SOURCE_DATE_EPOCH} {} +
    COMMAND_ERROR_IS_FATAL ANY)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${CPACK_DUNIVO_SOURCE_DATE_EPOCH}
      ${DPKG_DEB} --root-owner-group -Zgzip -z9 --build "${tree}" "${deb}"
    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE_RECURSE "${tree}")
endforeach()
