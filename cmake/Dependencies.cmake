# Third-party libraries, each as an imported target.
find_package(PkgConfig REQUIRED)

find_program(WX_CONFIG wx-config REQUIRED)

# wx-config gives the flags of one component set; the core library must not
# pull in the GUI, so two sets are asked for.
function(quillery_wx_target target components)
  execute_process(COMMAND ${WX_CONFIG} --cxxflags ${components}
                  OUTPUT_VARIABLE cxxflags OUTPUT_STRIP_TRAILING_WHITESPACE
                  COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND ${WX_CONFIG} --libs ${components}
                  OUTPUT_VARIABLE libs OUTPUT_STRIP_TRAILING_WHITESPACE
                  COMMAND_ERROR_IS_FATAL ANY)
  separate_arguments(cxxflags UNIX_COMMAND "${cxxflags}")
  separate_arguments(libs UNIX_COMMAND "${libs}")
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  target_compile_options(${target} INTERFACE ${cxxflags})
  target_link_libraries(${target} INTERFACE ${libs})
endfunction()

quillery_wx_target(wx_base "base,xml")
quillery_wx_target(wx_gui "core,base,xml,aui,ribbon,webview")

find_package(XercesC 3.2 REQUIRED)
find_package(ZLIB REQUIRED)
find_package(Boost REQUIRED)
# ICU for Unicode normalisation and case folding; nettle for SHA-1.
pkg_check_modules(ICU_UC REQUIRED IMPORTED_TARGET icu-uc)
pkg_check_modules(NETTLE REQUIRED IMPORTED_TARGET nettle)
pkg_check_modules(TIDY REQUIRED IMPORTED_TARGET tidy)
pkg_check_modules(MINIZIP REQUIRED IMPORTED_TARGET minizip)
pkg_check_modules(GTK3 REQUIRED IMPORTED_TARGET gtk+-3.0)
pkg_check_modules(WEBKIT2GTK REQUIRED IMPORTED_TARGET webkit2gtk-4.0)
