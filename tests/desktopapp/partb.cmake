# Tests of the login, version update, install report and settings, one trv_add_qtest each.
