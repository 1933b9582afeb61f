# Each library of src/ and tools/ on its floor (cmake/Tarn.cmake, tarn_floor):
# a library links libraries of its own floor or below, never above. The
# floors, lowest first: common; link_pdf (the codecs: link, PDF); platform
# (the stand-ins, the database, the test fakes); subsystems (records, curves,
# panel, synoptic: logic and windows); monthly (report and chart, which read
# the curves' day files); app_tools (the program, its openers, the tools).
# A new library gets one line here; the configuration stops until it has one.
#
#          library                   floor
tarn_floor(tarn_common               common)
tarn_floor(tarn_version              common)

tarn_floor(tarn_link                 link_pdf)
tarn_floor(tarn_pdf                  link_pdf)

tarn_floor(tarn_platform_core        platform)
tarn_floor(tarn_platform             platform)
tarn_floor(tarn_database             platform)
tarn_floor(tarn_dibqt                platform)
tarn_floor(tarn_pdf_notifier_qt      platform)
tarn_floor(tarn_platform_testing     platform)

tarn_floor(tarn_records              subsystems)
tarn_floor(tarn_records_ui           subsystems)
tarn_floor(tarn_records_view         subsystems)
tarn_floor(tarn_records_view_ui      subsystems)
tarn_floor(tarn_plot_model           subsystems)
tarn_floor(tarn_plot                 subsystems)
tarn_floor(tarn_curves               subsystems)
tarn_floor(tarn_curves_ui            subsystems)
tarn_floor(tarn_panel_logic          subsystems)
tarn_floor(tarn_panel_passwords      subsystems)
tarn_floor(tarn_panel                subsystems)
tarn_floor(tarn_synoptic             subsystems)
tarn_floor(tarn_synoptic_ui          subsystems)

tarn_floor(tarn_monthly              monthly)
tarn_floor(tarn_monthly_ui           monthly)
tarn_floor(tarn_monthchart           monthly)
tarn_floor(tarn_monthchart_ui        monthly)

tarn_floor(tarn_app                  app_tools)
tarn_floor(tarn_synoptic_openers     app_tools)
tarn_floor(tarn_records_openers      app_tools)
tarn_floor(tarn_command_line         app_tools)
tarn_floor(tarn_fetch_text           app_tools)
tarn_floor(tarn_fetch                app_tools)
tarn_floor(tarn_report               app_tools)
tarn_floor(tarn_sim                  app_tools)
tarn_floor(tarn_sim_rig              app_tools)
