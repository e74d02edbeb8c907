# The widget tests of tests/studio, one trv_add_qtest per group.
