#!/usr/bin/env bash
# End-to-end tests of the installer as a user meets it: the real QuendoDemoSetup.exe (the stub
# with the demo payload) or the bare QuendoSetup.exe runs under wine64 and WizardDriver.exe
# reads its windows and presses its buttons from outside, in a Wine prefix of the case's own.
# What a case installs is then looked for in the prefix's drive_c.
#
#   tests/gui/wizard-test.sh <win64 build folder> <case>
#
# Cases:
#   pages              buttons offered on the first four pages, the licence choice reset on
#                      every entry, the default folder, Next with an empty folder
#   install-plain      install with neither check box: two shortcuts in the user's menu
#   install-startup    with the start-up box: a third shortcut in the user's StartUp folder
#   install-all-users  with both boxes: all three in the all-users folders
#   install-from-hangul-folder
#                      started from a folder whose name Shift-JIS cannot hold: installs as
#                      install-plain
#   install-signed     the demo installer signed (scripts/sign.sh, a certificate made here)
#                      installs every file byte for byte
#   swap               with the wizard open, the running installer can be neither renamed
#                      nor overwritten; started with a command line that names another
#                      installer, it installs its own payload
#   exchanged-payload  the demo installer's image with another payload of the same builder
#                      behind it: refused before anything is installed; --verify reports it
#   install-hand-made  the bare stub, the separator and a container, without record or digest:
#                      installs as install-plain
#   cdrom              destination on the CD-ROM drive R: fails, nothing is installed
#   no-payload         the bare stub has nothing to install: it fails, nothing is installed
#   second-instance    a second start ends at once without a window; a later one runs
#   cancel             Cancel on each of the first four pages installs nothing
#   uninstall-plain, uninstall-startup, uninstall-all-users
#                      install with that choice, then "Purgo.exe /S": exit code 0, and drive C:
#                      and the registry (regedit /E) are as they were before the installation;
#                      the Apps & features entry exists in between, in HKCU or HKLM
#   uninstall-user-files  a file added to the installation folder and one added to the
#                      program group survive "Purgo.exe /S" (exit code 1) with their folders
#   reinstall          two installations over the same folder, one uninstallation: nothing left
#   uninstall-refused  a damaged list: Purgo.exe /S ends with 3 and removes nothing; without /S
#                      it says so in a message box
#   uninstall-record-writable
#                      a record that every user may write to (mode o+w, which Wine reads back as
#                      an Everyone entry with write access): Purgo.exe /S ends with 3 and removes
#                      nothing
#
# A button is "offered" when it is visible and enabled (WizardDriver's state command). The
# message boxes' icons are not checked here: Wine keeps an icon's image in the process that
# loaded it, so another process can read a box's icon handle but not what it shows; the
# in-process page tests compare the icons.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
top=$(cd "$here/../.." && pwd)
build=$(cd "$1" && pwd)
case_name=$2
# shellcheck source=tests/gui/gui-session.sh
source "$here/gui-session.sh"
# Each case has an X display of its own, so that cases run side by side with each other and with
# the in-process tests: under Wine a window keeps the keyboard focus only while it is X's active
# window, which a window of any other test on the same display can take. QUENDO_GUI_DISPLAY
# shows a case on a display of your choice instead, to watch it.
if [ -n "${QUENDO_GUI_DISPLAY:-}" ]; then
    export DISPLAY=$QUENDO_GUI_DISPLAY
else
    unset DISPLAY
fi

prefix=$build/gui-prefixes/$case_name
installer_pid=
passed=
finish() {
    if [ -n "$installer_pid" ]; then
        kill "$installer_pid" 2>/dev/null || true
    fi
    gui_session_end
    # A failed case keeps its prefix for a look at what it left.
    if [ -n "$passed" ]; then
        rm -rf "$prefix" "$prefix.server.lock"
    fi
}
trap finish EXIT
gui_session_start "$build" "$prefix"

drive_c=$WINEPREFIX/drive_c
user=$(basename "$(find "$drive_c/users" -mindepth 1 -maxdepth 1 -type d ! -name Public)")
user_programs="C:\\users\\$user\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs"
common_programs='C:\ProgramData\Microsoft\Windows\Start Menu\Programs'
default_folder='C:\Program Files\Quendo'
payload=$build/demo-payload

user_menu=$drive_c/users/$user/AppData/Roaming/Microsoft/Windows/Start\ Menu
common_menu=$drive_c/ProgramData/Microsoft/Windows/Start\ Menu

# ---- Helpers ----

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# expect <what> <expected> <actual>
expect() {
    [ "$2" == "$3" ] || fail "$1"$'\n'"  expected: ${2//$'\n'/$'\n'            }"$'\n'"  actual:   ${3//$'\n'/$'\n'            }"
}

drive() { "$top/cmake/wine-run.sh" "$build/WizardDriver.exe" "$@"; }

# The Linux path of a path on drive C:.
unix_path() {
    local path=${1#C:\\}
    echo "$drive_c/${path//\\//}"
}

start_installer() { # exe name in the build folder, or a full path
    local exe=$1
    [[ $exe == /* ]] || exe=$build/$exe
    "$top/cmake/wine-run.sh" "$exe" &
    installer_pid=$!
    drive wait-sheet 30000
}

# The installer's process ends by itself once its sheet has gone.
expect_installer_ended() {
    local waited=0
    while kill -0 "$installer_pid" 2>/dev/null; do
        [ $waited -lt 20 ] || fail "the installer is still running after the sheet closed"
        sleep 1
        waited=$((waited + 1))
    done
    wait "$installer_pid" || true
    installer_pid=
}

expect_no_help() { # no page shows a Help button, enabled or not
    [[ $(drive dump) == *$'\nhelp: Button hidden '* ]] || fail "a Help button is visible"
}

# Every shortcut file under the two Start menus.
shortcuts() {
    find "$user_menu" "$common_menu" -name '*.lnk' | LC_ALL=C sort
}

expect_nothing_installed() {
    [ ! -e "$drive_c/Program Files/Quendo" ] || fail "the destination folder was made"
    expect "shortcuts after $1" "$shortcuts_before" "$(shortcuts)"
    expect "uninstall records after $1" "" "$(find "$drive_c" "$WINEPREFIX/cdrom" -name UinstInf.ini)"
}

# A log with each run of paths between its header line and the next header or closing line
# in byte order: the order of the archive's entries is the builder's business, not the
# wizard's.
sorted_blocks() {
    local line run=()
    while IFS= read -r line; do
        if [[ $line == *: || $line == インストール終了 || $line == エラー発生 ]]; then
            if [ ${#run[@]} -gt 0 ]; then printf '%s\n' "${run[@]}" | LC_ALL=C sort; fi
            run=()
            echo "$line"
        else
            run+=("$line")
        fi
    done
    if [ ${#run[@]} -gt 0 ]; then printf '%s\n' "${run[@]}" | LC_ALL=C sort; fi
}

# From the welcome page to the confirmation page, with the default folder or the given one.
walk_to_confirmation() { # [folder]
    drive press next \; click 1012 \; wait-state "page 2 of 5: back next cancel" \; press next \
        \; wait-state "page 3 of 5: back next cancel"
    [ -z "${1:-}" ] || drive set-text 1013 "$1"
    drive press next \; wait-state "page 4 of 5: back finish cancel"
}

# Presses "インストール" and waits for the end message. While it is shown the installation has
# not been declared ended: Finish ("完了") and Cancel are still disabled, and Back and Next are
# never offered on this page.
install_until_end_box() {
    drive press finish \; wait-box 60000 \; wait-state "page 5 of 5: none"
    expect "Finish on the status page" "完了" "$(drive text-sheet 0x3025)"
    expect_no_help
}

# ---- Cases ----

case_pages() {
    start_installer QuendoDemoSetup.exe
    expect "welcome page" "page 1 of 5: next cancel" "$(drive state)"
    expect_no_help

    drive press next \; wait-state "page 2 of 5: back cancel"
    expect_no_help
    expect "licence entry: 同意しない" "checked enabled" "$(drive check-state 1011)"
    expect "licence entry: 同意する" "unchecked enabled" "$(drive check-state 1012)"
    drive click 1012 \; wait-state "page 2 of 5: back next cancel"
    drive click 1011 \; wait-state "page 2 of 5: back cancel"
    drive click 1012 \; wait-state "page 2 of 5: back next cancel"

    drive press next \; wait-state "page 3 of 5: back next cancel"
    expect_no_help
    expect "default folder" "$default_folder" "$(drive text 1013)"

    # Back from the directory page, and from the confirmation page, after "同意する" was chosen:
    # the licence page is again not agreed.
    drive press back \; wait-state "page 2 of 5: back cancel"
    expect "licence after Back: 同意しない" "checked enabled" "$(drive check-state 1011)"
    expect "licence after Back: 同意する" "unchecked enabled" "$(drive check-state 1012)"
    drive click 1012 \; wait-state "page 2 of 5: back next cancel" \; press next \
        \; wait-state "page 3 of 5: back next cancel"

    # Next with an empty folder stays on the directory page, which still offers the same.
    drive set-text 1013 "" \; press next
    expect "Next with an empty folder" "page 3 of 5: back next cancel" "$(drive state)"
    expect "folder after a refused Next" "" "$(drive text 1013)"

    drive set-text 1013 "$default_folder" \; press next \; wait-state "page 4 of 5: back finish cancel"
    expect_no_help
    expect "Finish on the confirmation page" "インストール" "$(drive text-sheet 0x3025)"
    expect "start-up box on entry" "unchecked enabled" "$(drive check-state 1015)"
    expect "all-users box on entry" "unchecked disabled" "$(drive check-state 1016)"

    drive press back \; wait-state "page 3 of 5: back next cancel" \; press back \
        \; wait-state "page 2 of 5: back cancel"
    expect "licence after Back twice: 同意しない" "checked enabled" "$(drive check-state 1011)"
    drive press back \; wait-state "page 1 of 5: next cancel"

    drive press cancel \; wait-gone 10000
    expect_installer_ended
}

# install_case <start-up box 0|1> <all-users box 0|1> <program menu> <start-up folder or "">
# The choices decide where the shortcuts go: the two program-menu shortcuts in the group
# "Quendo" of the given menu, and the start-up shortcut, when asked for, in the given folder.
install_case() {
    local startup=$1 all_users=$2 menu=$3 startup_folder=$4
    local group="$menu\\Quendo"
    local links=("$group\\Quendo.lnk" "$group\\アンインストール.lnk")
    local targets=("$default_folder\\Quendo.exe" "$default_folder\\Purgo.exe")
    local records=("$default_folder" "$group" "$group")
    if [ -n "$startup_folder" ]; then
        links+=("$startup_folder\\Quendo.lnk")
        targets+=("$default_folder\\Quendo.exe")
        records+=("$startup_folder\\Quendo.lnk")
    fi

    start_installer "${install_from:-QuendoDemoSetup.exe}"
    walk_to_confirmation
    local boxes="unchecked enabled"$'\n'"unchecked disabled"
    if [ "$startup" = 1 ]; then
        drive click 1015
        boxes="checked enabled"$'\n'"unchecked enabled"
    fi
    if [ "$all_users" = 1 ]; then
        drive click 1016
        boxes="checked enabled"$'\n'"checked enabled"
    fi
    expect "check boxes" "$boxes" "$(drive check-state 1015 \; check-state 1016)"

    install_until_end_box
    local log
    log=$(drive text 1010)
    expect "end message" "box: \"QuendoDemoSetup\" \"インストールが完了しました。\"" \
        "$(drive close-boxes)"

    # Over an earlier installation (reinstalling set) the folder and the group exist already.
    local expected="CreateDirectory:
$default_folder
Divide:"
    [ -z "${reinstalling:-}" ] || expected="Divide:"
    local file
    for file in "$payload"/*; do
        expected+=$'\n'"$default_folder\\$(basename "$file")"
    done
    [ -n "${reinstalling:-}" ] || expected+=$'\n'"CreateDirectory:"$'\n'"$group"
    expected+=$'\n'"CreateShortCut:"
    for file in "${links[@]}"; do
        expected+=$'\n'"$file"
    done
    # Over an earlier installation every file the run replaced was set aside as ~QS<n>.tmp
    # (n in hexadecimal, counted in the order of replacing: the payload's files, the shortcuts,
    # the record, the list), and after the success each copy is deleted, one line each.
    if [ -n "${reinstalling:-}" ]; then
        expected+=$'\n'"DeleteOldFile:"
        local aside=0
        for file in "$payload"/*; do
            aside=$((aside + 1))
            expected+=$'\n'"$default_folder\\$(printf '~QS%X.tmp' "$aside")"
        done
        for file in "${links[@]}"; do
            aside=$((aside + 1))
            expected+=$'\n'"${file%\\*}\\$(printf '~QS%X.tmp' "$aside")"
        done
        for file in UinstInf.ini UinstLst.txt; do
            aside=$((aside + 1))
            expected+=$'\n'"$default_folder\\$(printf '~QS%X.tmp' "$aside")"
        done
    fi
    expected+=$'\n'"インストール終了"
    expect "log" "$(sorted_blocks <<<"$expected")" "$(sorted_blocks <<<"$log")"

    drive wait-state "page 5 of 5: finish"
    drive press finish \; wait-gone 10000
    expect_installer_ended

    for file in "$payload"/*; do
        cmp "$file" "$drive_c/Program Files/Quendo/$(basename "$file")" ||
            fail "installed $(basename "$file") differs from the payload's"
    done
    local made=()
    for file in "${links[@]}"; do
        made+=("$(unix_path "$file")")
    done
    expect "shortcuts made" "$(printf '%s\n' "$shortcuts_before" "${made[@]}" | sed '/^$/d' | LC_ALL=C sort -u)" \
        "$(shortcuts)"
    local index
    for index in "${!links[@]}"; do
        # A shell link holds its target's local path as an ANSI text.
        grep -qaF "${targets[$index]}" "$(unix_path "${links[$index]}")" ||
            fail "${links[$index]} does not lead to ${targets[$index]}"
    done

    local record
    record=$(iconv -f CP932 -t UTF-8 "$drive_c/Program Files/Quendo/UinstInf.ini" | tr -d '\r')
    local expected_record="[Installed]"$'\n'"FileOrFolderCount=${#records[@]}"
    for index in "${!records[@]}"; do
        expected_record+=$'\n'"$(printf 'FileOrFolder%03d="%s"' "$index" "${records[$index]}")"
    done
    expect "uninstall record" "$expected_record" "$record"
}

# failure_case <exe> <destination or "">: the run fails, the log ends with "エラー発生", the
# failure box follows, then Finish is offered and closes; nothing is left installed.
failure_case() {
    local exe=$1 destination=$2
    start_installer "$exe"
    walk_to_confirmation "$destination"
    install_until_end_box
    expect "log's last line" "エラー発生" "$(drive text 1010 | sed '/^$/d' | tail -n 1)"
    expect "end message" "box: \"${exe%.exe}\" \"インストールに失敗しました。\"" \
        "$(drive close-boxes)"
    drive wait-state "page 5 of 5: finish" \; press finish \; wait-gone 10000
    expect_installer_ended
    expect_nothing_installed "the failure"
    expect "files on the CD-ROM drive" "" "$(ls -A "$WINEPREFIX/cdrom")"
}

case_install-plain() { install_case 0 0 "$user_programs" ""; }
case_install-startup() { install_case 1 0 "$user_programs" "$user_programs\\StartUp"; }
case_install-all-users() { install_case 1 1 "$common_programs" "$common_programs\\StartUp"; }
# The signed copy keeps the installer's name, so the message boxes' caption stays the same.
case_install-signed() {
    local signing=$prefix-signing
    rm -rf "$signing"
    mkdir -p "$signing"
    openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj "/CN=Quendo test signer" \
        -keyout "$signing/key.pem" -out "$signing/cert.pem" 2>/dev/null
    cp "$build/QuendoDemoSetup.exe" "$signing/"
    "$top/scripts/sign.sh" "$signing/QuendoDemoSetup.exe" "$signing/cert.pem" "$signing/key.pem"
    local unsigned_size signed_size
    unsigned_size=$(stat -c %s "$build/QuendoDemoSetup.exe")
    signed_size=$(stat -c %s "$signing/QuendoDemoSetup.exe")
    [ "$signed_size" -gt "$unsigned_size" ] || fail "signing added no certificate table"
    install_from=$signing/QuendoDemoSetup.exe install_case 0 0 "$user_programs" ""
    rm -rf "$signing"
}
# Started from a folder whose name Shift-JIS cannot hold (Hangul), the installer finds no path
# of its own in the command line and installs from its running file, as from anywhere else.
case_install-from-hangul-folder() {
    local folder=$drive_c/users/$user/Downloads/한국어
    mkdir -p "$folder"
    cp "$build/QuendoDemoSetup.exe" "$folder/"
    install_from=$folder/QuendoDemoSetup.exe install_case 0 0 "$user_programs" ""
}
# The Windows form of a Linux path, on drive Z:.
windows_path() {
    local path=Z:$1
    echo "${path//\//\\}"
}

case_swap() {
    local running_dir=$prefix-running other_dir=$prefix-other
    rm -rf "$running_dir" "$other_dir"
    mkdir -p "$running_dir" "$other_dir/payload"
    cp "$build/QuendoDemoSetup.exe" "$running_dir/"
    echo "another payload" >"$other_dir/payload/Other.txt"
    "$top/cmake/wine-run.sh" "$build/quendo-builder.exe" --quiet \
        --stub "$(windows_path "$build/QuendoSetup.exe")" \
        --folder "$(windows_path "$other_dir/payload")" \
        --output "$(windows_path "$other_dir/QuendoDemoSetup.exe")"
    local running other
    running=$(windows_path "$running_dir/QuendoDemoSetup.exe")
    other=$(windows_path "$other_dir/QuendoDemoSetup.exe")

    # The program part of the command line names the other installer.
    drive launch "$running" "\"$other\"" \; wait-sheet 30000
    local result
    result=$(drive rename "$running" "$running.old")
    [[ $result == refused* ]] || fail "the running installer was renamed: $result"
    result=$(drive overwrite "$running" "$other")
    [[ $result == refused* ]] || fail "the running installer was overwritten: $result"
    cmp "$build/QuendoDemoSetup.exe" "$running_dir/QuendoDemoSetup.exe" ||
        fail "the running installer changed"

    walk_to_confirmation
    install_until_end_box
    expect "end message" "box: \"QuendoDemoSetup\" \"インストールが完了しました。\"" \
        "$(drive close-boxes)"
    drive wait-state "page 5 of 5: finish" \; press finish \; wait-gone 10000
    local file
    for file in "$payload"/*; do
        cmp "$file" "$drive_c/Program Files/Quendo/$(basename "$file")" ||
            fail "installed $(basename "$file") differs from the running installer's"
    done
    [ ! -e "$drive_c/Program Files/Quendo/Other.txt" ] || fail "the other payload was installed"

    # Once the installer has ended, nothing holds the file any more.
    local waited=0
    while [[ $(drive rename "$running" "$running.old") != renamed ]]; do
        [ $waited -lt 20 ] || fail "the installer's file stayed locked after it ended"
        sleep 1
        waited=$((waited + 1))
    done
    rm -rf "$running_dir" "$other_dir"
}

# The demo installer's image with another payload behind it, one that the same builder made
# from other files: the payload is not the one whose SHA-256 the image holds, so the run fails
# before anything is decoded into the destination, and --verify says that it was exchanged.
case_exchanged-payload() {
    local dir=$prefix-exchanged
    rm -rf "$dir"
    mkdir -p "$dir/payload"
    cp "$payload/Quendo.exe" "$dir/payload/Quendo.exe"
    echo "another payload" >"$dir/payload/Other.txt"
    "$top/cmake/wine-run.sh" "$build/quendo-builder.exe" --quiet \
        --stub "$(windows_path "$build/QuendoSetup.exe")" \
        --folder "$(windows_path "$dir/payload")" --output "$(windows_path "$dir/other.exe")"
    local stub_size
    stub_size=$(stat -c %s "$build/QuendoSetup.exe")
    { head -c "$stub_size" "$build/QuendoDemoSetup.exe"; tail -c +"$((stub_size + 1))" "$dir/other.exe"; } \
        >"$dir/QuendoDemoSetup.exe"

    start_installer "$dir/QuendoDemoSetup.exe"
    walk_to_confirmation
    install_until_end_box
    expect "log" "エラー発生" "$(drive text 1010 | sed '/^$/d')"
    expect "end message" "box: \"QuendoDemoSetup\" \"インストールに失敗しました。\"" \
        "$(drive close-boxes)"
    drive wait-state "page 5 of 5: finish" \; press finish \; wait-gone 10000
    expect_installer_ended
    expect_nothing_installed "the exchanged payload"

    local report rc=0
    report=$("$top/cmake/wine-run.sh" "$build/quendo-builder.exe" \
        --verify "$(windows_path "$dir/QuendoDemoSetup.exe")" "$(windows_path "$dir/payload")" 2>&1) ||
        rc=$?
    [ $rc -eq 1 ] || fail "--verify ended with $rc on the exchanged payload: $report"
    [[ $report == *"was exchanged"* ]] || fail "--verify did not report the exchange: $report"
    rm -rf "$dir"
}
# An installer made by hand to the plain format: the bare stub (no digest in its image, no
# mark), the separator and the demo installer's container, without the integrity record. It
# installs as the builder's installer does.
case_install-hand-made() {
    local dir=$prefix-hand-made demo=$build/QuendoDemoSetup.exe
    rm -rf "$dir"
    mkdir -p "$dir"
    local stub_size size padding
    stub_size=$(stat -c %s "$build/QuendoSetup.exe")
    size=$(stat -c %s "$demo")
    # The record's last 32 bytes; its padding count stands 24 bytes into it.
    padding=$(od -An -tu1 -j $((size - 8)) -N1 "$demo" | tr -d ' ')
    { cat "$build/QuendoSetup.exe"; head -c $((size - 32 - padding)) "$demo" | tail -c +"$((stub_size + 1))"; } \
        >"$dir/QuendoDemoSetup.exe"
    install_from=$dir/QuendoDemoSetup.exe install_case 0 0 "$user_programs" ""
    rm -rf "$dir"
}
case_cdrom() { failure_case QuendoDemoSetup.exe 'R:\Quendo'; }
case_no-payload() { failure_case QuendoSetup.exe ""; }

case_second-instance() {
    start_installer QuendoDemoSetup.exe
    drive press next \; wait-state "page 2 of 5: back cancel"
    # A second wizard would stay until someone closed it; the second start ends by itself, so
    # the limit only has to be beyond any slow start.
    local started=$SECONDS rc=0
    timeout 60 "$top/cmake/wine-run.sh" "$build/QuendoDemoSetup.exe" || rc=$?
    [ $rc -ne 124 ] || fail "the second instance did not end by itself"
    echo "second instance ended after about $((SECONDS - started)) s, exit code $rc"
    expect "wizard sheets" "1" "$(drive sheets)"
    expect "first wizard after the second start" "page 2 of 5: back cancel" "$(drive state)"
    drive press cancel \; wait-gone 10000
    expect_installer_ended

    # Once the first has ended, the next start runs normally.
    start_installer QuendoDemoSetup.exe
    drive wait-state "page 1 of 5: next cancel" \; press cancel \; wait-gone 10000
    expect_installer_ended
}

case_cancel() {
    local states=("" "page 1 of 5: next cancel" "page 2 of 5: back next cancel"
        "page 3 of 5: back next cancel" "page 4 of 5: back finish cancel")
    local page
    for page in 1 2 3 4; do
        start_installer QuendoDemoSetup.exe
        case $page in
        2) drive press next \; click 1012 ;;
        3) drive press next \; click 1012 \; wait-state "${states[2]}" \; press next ;;
        4) walk_to_confirmation && drive click 1015 \; click 1016 ;;
        esac
        drive wait-state "${states[$page]}" \; press cancel \; wait-gone 10000
        expect_installer_ended
        expect_nothing_installed "Cancel on page $page"
    done
}

# ---- Uninstallation ----

uninstall_key='Software\Microsoft\Windows\CurrentVersion\Uninstall\Quendo'
purgo='C:\Program Files\Quendo\Purgo.exe'

# Every file and folder of drive C: with its type and size, and its content's checksum outside
# the Windows folder; then the whole registry as regedit exports it.
snapshot() {
    (cd "$drive_c" && find . -path ./windows -prune -o -printf '%y %p %s\n' | LC_ALL=C sort)
    (cd "$drive_c" && find . -path ./windows -prune -o -type f -print0 | LC_ALL=C sort -z |
        xargs -0 -r md5sum)
    (cd "$drive_c/windows" && find . -printf '%y %p %s\n' | LC_ALL=C sort)
    local export=$prefix-registry.reg tries
    rm -f "$export"
    # On a loaded machine Wine now and then fails to start a program at all, without a word:
    # regedit then writes no export, and the snapshot would hold no registry (seen once in 36
    # runs of reinstall, at load 10). Reading the registry again does no harm.
    for tries in 1 2 3; do
        /usr/lib/wine/wine64 regedit /E "$(windows_path "$export")" </dev/null >/dev/null 2>&1 ||
            true
        [ ! -s "$export" ] || break
        sleep 1
    done
    [ -s "$export" ] || fail "regedit wrote no export of the registry (3 tries)"
    # Wine's display driver writes its adapters, monitors and device interfaces anew, with the
    # time of day, whenever its desktop process starts: those keys are Wine's, not ours.
    iconv -f UTF-16LE -t UTF-8 "$export" | tr -d '\r' | awk -v RS= -v ORS='\n\n' '
        !/^\[HKEY_LOCAL_MACHINE\\(Hardware\\DEVICEMAP\\VIDEO|System\\CurrentControlSet\\(Control\\(Video|DeviceClasses)|Hardware Profiles|Enum))/ &&
        !/^\[HKEY_USERS\\[^]]*\\Software\\Wine\\Temporary System Parameters/'
    rm -f "$export"
}

# Wine sets up its display (and writes the keys above) when the first window of a prefix
# appears: a wizard opened and cancelled first, so that the snapshot before the installation
# sees the prefix as the installation will.
warm_up() {
    start_installer QuendoDemoSetup.exe
    drive wait-state "page 1 of 5: next cancel" \; press cancel \; wait-gone 10000
    expect_installer_ended
}

# Runs the installed Purgo.exe as Apps & features' QuietUninstallString does; prints its exit
# code.
run_purgo() { # options...
    local loader rc=0
    loader=$("$top/cmake/wine-loader.sh" "$(unix_path "$purgo")")
    "$loader" "$purgo" "$@" </dev/null >/dev/null 2>&1 || rc=$?
    echo "$rc"
}

# Purgo's copy removes Purgo.exe and the folder just after Purgo has ended.
wait_gone() { # unix path
    local waited=0
    while [ -e "$1" ]; do
        [ $waited -lt 30 ] || fail "$1 is still there"
        sleep 1
        waited=$((waited + 1))
    done
}

# Purgo's copy runs from a private folder (Quendo-<random>, as the installer's temporary
# folder is named) under the Windows folder's Temp when elevated, the user's TEMP otherwise,
# and leaves it as its last step: nothing of either may stay.
wait_no_private_folder() {
    local waited=0 left
    while :; do
        left=$(find "$drive_c/windows/temp" "$drive_c"/users/*/AppData/Local/Temp \
            -maxdepth 1 -name 'Quendo-*' 2>/dev/null || true)
        [ -n "$left" ] || return 0
        [ $waited -lt 30 ] || fail "left in a temporary folder: $left"
        sleep 1
        waited=$((waited + 1))
    done
}

expect_entry() { # HKLM|HKCU
    local root=$1 query
    # Through Wine's reg of the build's architecture: a 32-bit installer's HKLM entry is in the
    # 32-bit view of the registry (Wow6432Node), as on 64-bit Windows.
    query=$("$("$top/cmake/wine-loader.sh" "$build/WizardDriver.exe")" reg query \
        "$root\\$uninstall_key" 2>/dev/null | tr -d '\r')
    [[ $query == *"UninstallString    REG_SZ    \"$purgo\""* ]] ||
        fail "no Apps & features entry in $root starting Purgo: $query"
    [[ $query == *"QuietUninstallString    REG_SZ    \"$purgo\" /S"* ]] ||
        fail "no quiet uninstall string in $root: $query"
    [[ $query == *"DisplayVersion    REG_SZ    1.2.0.0"* ]] || fail "no version in $root: $query"
}

uninstall_case() { # root, then the arguments of install_case
    local root=$1
    shift
    local before after
    warm_up
    before=$(snapshot)
    install_case "$@"
    expect_entry "$root"
    expect "Purgo's exit code" 0 "$(run_purgo /S)"
    wait_gone "$drive_c/Program Files/Quendo"
    wait_no_private_folder
    after=$(snapshot)
    if [ "$before" != "$after" ]; then
        diff <(echo "$before") <(echo "$after") >&2 || true
        fail "drive C: or the registry differs from before the installation"
    fi
}

case_uninstall-plain() { uninstall_case HKCU 0 0 "$user_programs" ""; }
case_uninstall-startup() { uninstall_case HKCU 1 0 "$user_programs" "$user_programs\\StartUp"; }
case_uninstall-all-users() {
    uninstall_case HKLM 1 1 "$common_programs" "$common_programs\\StartUp"
}

case_reinstall() {
    local before after
    warm_up
    before=$(snapshot)
    install_case 0 0 "$user_programs" ""
    reinstalling=1 install_case 0 0 "$user_programs" ""
    expect "Purgo's exit code" 0 "$(run_purgo /S)"
    wait_gone "$drive_c/Program Files/Quendo"
    wait_no_private_folder
    after=$(snapshot)
    if [ "$before" != "$after" ]; then
        diff <(echo "$before") <(echo "$after") >&2 || true
        fail "something was left after two installations and one uninstallation"
    fi
}

case_uninstall-user-files() {
    install_case 0 0 "$user_programs" ""
    local folder=$drive_c/Program\ Files/Quendo group
    group=$(unix_path "$user_programs\\Quendo")
    echo "mine" >"$folder/mine.txt"
    echo "mine too" >"$group/mine.txt"
    expect "Purgo's exit code" 1 "$(run_purgo /S)"
    wait_gone "$folder/Purgo.exe"
    expect "installation folder" "mine.txt" "$(ls -A "$folder")"
    expect "program group" "mine.txt" "$(ls -A "$group")"
}

case_uninstall-refused() {
    install_case 0 0 "$user_programs" ""
    local folder=$drive_c/Program\ Files/Quendo before
    # Cut off before its closing line.
    sed -i '$d' "$folder/UinstLst.txt"
    before=$(snapshot)
    expect "Purgo's exit code" 3 "$(run_purgo /S)"
    expect "drive C: and the registry after a refusal" "$before" "$(snapshot)"
    local loader
    loader=$("$top/cmake/wine-loader.sh" "$(unix_path "$purgo")")
    "$loader" "$purgo" </dev/null >/dev/null 2>&1 &
    local pid=$!
    local box
    box=$(drive program-box Purgo ok 30000)
    wait "$pid" || true
    [[ $box == *"UinstLst.txt が見つからないか、壊れています。"*"何も削除していません。"* ]] ||
        fail "no message about the damaged list: $box"
    expect "drive C: and the registry after the refusal's box" "$before" "$(snapshot)"
}

case_uninstall-record-writable() {
    install_case 0 0 "$user_programs" ""
    local folder=$drive_c/Program\ Files/Quendo before
    chmod o+w "$folder/UinstInf.ini"
    before=$(snapshot)
    expect "Purgo's exit code" 3 "$(run_purgo /S)"
    expect "drive C: and the registry after a refusal" "$before" "$(snapshot)"
}

shortcuts_before=$(shortcuts)
declare -F "case_$case_name" >/dev/null || fail "unknown case $case_name"
"case_$case_name"
passed=1
echo "passed: $case_name"
