#!/usr/bin/env python3
"""Three players join a class game from headless Chromium over WebDriver and play it from their
pages: the board's cells, the four choices, Continue, until the host's end screen. The host
(class_host) checks afterwards that its screens are the keyboard game's after the same keys.

    class_browser_test.py CLASS_HOST manual|automatic

Exit status 77 (skipped) when Chromium, its driver or Selenium is not installed."""
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time

try:
    from selenium import webdriver
    from selenium.common.exceptions import StaleElementReferenceException, WebDriverException
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.by import By
except ImportError:
    print("python3-selenium is not installed: skipped")
    sys.exit(77)

CHROMIUM = shutil.which("chromium")
DRIVER = shutil.which("chromedriver")
NAMES = ["Anna", "Ben", "Cleo"]


def browser(profile):
    options = webdriver.ChromeOptions()
    options.binary_location = CHROMIUM
    for flag in ("--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update", "--disable-sync",
                 "--user-data-dir=" + profile):
        options.add_argument(flag)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    return webdriver.Chrome(service=Service(DRIVER), options=options)


def visible(driver, css):
    return [e for e in driver.find_elements(By.CSS_SELECTOR, css) if e.is_displayed() and e.is_enabled()]


# Looked up and clicked in the page itself: one WebDriver call per device and look.
PRESS_SCRIPT = """
for (const css of ['#continue', '#choices button', '#cells button:not(.taken)']) {
  for (const button of document.querySelectorAll(css)) {
    if (!button.disabled && button.offsetParent !== null) { button.click(); return true; }
  }
}
return false;
"""


def play_one_step(driver):
    """Presses what this player may press now, if anything; True when it pressed."""
    return driver.execute_script(PRESS_SCRIPT)


def main():
    if not CHROMIUM or not DRIVER:
        print("chromium or chromedriver is not installed: skipped")
        return 77
    host_program, mode = sys.argv[1], sys.argv[2]
    host = subprocess.Popen([host_program, mode], stdout=subprocess.PIPE, text=True)
    lines = []
    reader = threading.Thread(target=lambda: lines.extend(iter(host.stdout.readline, "")), daemon=True)
    reader.start()

    def host_said(word, timeout):
        deadline = time.monotonic() + timeout
        while True:
            for line in list(lines):
                if line.startswith(word):
                    return line.split(None, 1)[1].strip() if " " in line else ""
            if time.monotonic() >= deadline or (host.poll() is not None and not reader.is_alive()):
                return None
            time.sleep(0.05)

    profiles = [tempfile.mkdtemp(prefix="corvane-class-") for _ in NAMES]
    drivers = []
    try:
        address = host_said("address", 60)
        code = host_said("code", 10)
        assert address and address.startswith("http://127.0.0.1:"), address
        assert code and len(code) == 4, code
        drivers = [browser(profile) for profile in profiles]
        for player, (driver, name) in enumerate(zip(drivers, NAMES), start=1):
            driver.get(address)
            deadline = time.monotonic() + 20
            while not visible(driver, "#player-choice input") and time.monotonic() < deadline:
                time.sleep(0.05)
            driver.find_element(By.ID, "code").send_keys(code)
            driver.find_element(By.CSS_SELECTOR, "#player-choice input[value='%d']" % player).click()
            driver.find_element(By.ID, "name").send_keys(name)
            driver.find_element(By.ID, "join-button").click()
            deadline = time.monotonic() + 20
            while not driver.find_element(By.ID, "game").is_displayed() and time.monotonic() < deadline:
                time.sleep(0.05)
            assert driver.find_element(By.ID, "game").is_displayed(), "player %d did not join" % player

        presses = 0
        deadline = time.monotonic() + float(os.environ.get("CLASS_PLAY_SECONDS", "180"))
        while host_said("end", 0) is None and time.monotonic() < deadline:
            pressed = False
            for driver in drivers:
                try:
                    pressed = play_one_step(driver) or pressed
                except (StaleElementReferenceException, WebDriverException):
                    pressed = True  # the page changed under the click: look again
            presses += pressed
            if not pressed:
                time.sleep(0.02)
        if host_said("end", 0) is None:
            for driver in drivers:
                print(driver.find_element(By.TAG_NAME, "body").text)
            print("".join(lines))
        assert host_said("end", 0) is not None, "the game did not reach its end screen"
        # Every page shows the end, the players and their scores.
        for driver in drivers:
            deadline = time.monotonic() + 10
            while "over" not in driver.find_element(By.ID, "turn").text and time.monotonic() < deadline:
                time.sleep(0.05)
            assert "over" in driver.find_element(By.ID, "turn").text
            scores = driver.find_element(By.ID, "score-rows").text
            assert all(name in scores for name in NAMES), scores
        status = host.wait(timeout=60)
        print("".join(lines))
        print("pressed %d times" % presses)
        return status
    finally:
        for driver in drivers:
            driver.quit()
        if host.poll() is None:
            host.kill()
        for profile in profiles:
            shutil.rmtree(profile, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
