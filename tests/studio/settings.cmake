# The settings store and the login root. The settings test runs in a private D-Bus
# session with a keyring of its own, once unlocked and twice with no usable keyring.
set(trv_keyring_wrapper ${PROJECT_SOURCE_DIR}/tests/support/run-with-keyring)
add_executable(studio_settings tst_settings.cpp)
target_link_libraries(studio_settings PRIVATE TRVTestSupport Qt5::Test TRVStudio)
# The desktop layer is inside the client libraries already: its headers only, or its
# objects would be there twice.
target_include_directories(studio_settings PRIVATE ${PROJECT_SOURCE_DIR}/platform/desktop)
trv_warnings(studio_settings)
add_test(NAME studio_settings COMMAND ${trv_keyring_wrapper} $<TARGET_FILE:studio_settings>)
add_test(NAME studio_settings_locked_keyring
    COMMAND ${trv_keyring_wrapper} --no-unlock $<TARGET_FILE:studio_settings> keyringUnavailable)
add_test(NAME studio_settings_no_bus
    COMMAND ${trv_keyring_wrapper} --no-bus $<TARGET_FILE:studio_settings> keyringUnavailable)
set_tests_properties(studio_settings studio_settings_locked_keyring studio_settings_no_bus PROPERTIES
    TIMEOUT 900 ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${TRV_QTEST_FUNCTION_TIMEOUT}")
if(TARGET localservice)
    trv_add_qtest(NAME studio_world SOURCES tst_world.cpp
        LIBS TRVStudio TRVController TRVCommon TRVServiceConfig localservice Qt5::Network)
    target_include_directories(studio_world PRIVATE ${PROJECT_SOURCE_DIR}/tests/cloudmanager)
endif()
