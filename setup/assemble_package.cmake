# Copies FILES (a list; empty entries are skipped) into the folder DESTINATION, keeping their
# permissions. Run with cmake -P by the quillo_package target.
file(MAKE_DIRECTORY ${DESTINATION})
foreach(file IN LISTS FILES)
  if(file STREQUAL "")
    continue()
  endif()
  get_filename_component(name ${file} NAME)
  file(COPY_FILE ${file} ${DESTINATION}/${name} ONLY_IF_DIFFERENT)
endforeach()
