# Every layer includes by paths rooted at src/ ("serial/serial_link.h"), but no
# target sees src/ itself: each library gets an include root of its own in the
# build tree, holding one link named after its folder, and makes it PUBLIC. A
# target therefore finds the headers of exactly the layers it links, directly
# or through their PUBLIC links, and a layer that includes one it does not
# build on fails to compile instead of growing an edge the table in
# docs/architecture.md does not allow.
function(velmora_include_root target folder)
  get_filename_component(name ${folder} NAME)
  set(root ${PROJECT_BINARY_DIR}/include/${target})
  file(MAKE_DIRECTORY ${root})
  file(CREATE_LINK ${folder} ${root}/${name} SYMBOLIC)
  target_include_directories(${target} PUBLIC ${root})
endfunction()
