#!/usr/bin/python3
"""Checks the web page of tools/web/build-web.sh in headless Chromium (SwiftShader's software GL),
served from a static server of this script's own on a free loopback port:

  play      the click screen says what it waits for; after the click the demo plays to its end
            from a start near it, the music's clock advances from the seeked position, and the
            page's log has the engine's lines (frames per second) and no error;
  frames    the page draws fixed demo times (?t=) and hands back their pixels; each frame is
            compared with the Linux capture of the same time: the differing pixels are counted
            and must stay within the frame's bound;
  error     a demo whose effect fails at a known line: the page's log names its file and line.

Usage: tools/web/webPageTest.py --page DIR [--error-page DIR] [--linux-capture DIR --times T,T,...
       --capture-start S --capture-fps F --resolution WxH --pixel-fraction F[,F...]] [CHECK...]
Prints one line per check and a summary; exit status 1 when one failed.
"""
import argparse
import base64
import functools
import http.server
import os
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'dev'))
from pngReference import decode  # noqa: E402

PAGE_READY_SECONDS = 120    # the page's engine and data downloaded and started
DEMO_START_SECONDS = 300    # the demo loaded (SwiftShader compiles every shader) and started
PLAY_SECONDS = 600          # a few seconds of demo played to its end
FRAMES_SECONDS = 900        # every fixed time drawn and read back
CHANNEL_TOLERANCE = 2       # a channel that differs by at most this much counts as the same


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    """Serves files without a log line per request; .wasm with its own type."""
    extensions_map = dict(http.server.SimpleHTTPRequestHandler.extensions_map, **{".wasm": "application/wasm"})

    def log_message(self, *arguments):
        pass


def serve(directory):
    """Starts a static server for directory on a free loopback port; its base URL."""
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(QuietHandler, directory=directory))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return "http://127.0.0.1:%d/" % server.server_address[1]


def browser():
    """Headless Chromium through chromedriver, with WebGL on SwiftShader."""
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for argument in ("--headless=new", "--no-sandbox", "--disable-dev-shm-usage", "--use-angle=swiftshader",
                     "--enable-unsafe-swiftshader", "--ignore-gpu-blocklist", "--window-size=1400,1100",
                     "--disable-background-timer-throttling", "--disable-renderer-backgrounding"):
        options.add_argument(argument)
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    return webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)


def wait_for(driver, script, seconds, what):
    """Polls a page expression until it is true; the time it took, or an error naming what."""
    from selenium.common.exceptions import TimeoutException
    begin = time.time()
    while time.time() - begin < seconds:
        try:
            if driver.execute_script("return !!(" + script + ");"):
                return time.time() - begin
        except TimeoutException:
            pass  # the page is busy in a long frame; ask again
        time.sleep(0.1)
    raise AssertionError("%s did not happen within %d s; the page's log ends:\n%s"
                         % (what, seconds, page_log(driver)[-3000:]))


def page_log(driver):
    return driver.execute_script("return document.getElementById('log').textContent;") or ""


def open_and_click(driver, url):
    """Loads the page, checks its click screen and clicks it."""
    driver.get(url)
    wait_for(driver, "Module.ready", PAGE_READY_SECONDS, "the page's engine starting")
    text = driver.find_element("id", "start").text
    if "Click to start" not in text or "sound only after a click" not in text:
        raise AssertionError("the click screen says '%s'" % text)
    if driver.execute_script("return Module.demoStarted;"):
        raise AssertionError("the demo started before the click")
    driver.find_element("id", "start").click()


def check_play(driver, base, report):
    """Plays the demo's last seconds: the music's clock advances from the seek, the demo ends."""
    open_and_click(driver, base + "index.html?start=0:58&verbose=1")
    wait_for(driver, "document.getElementById('log').textContent.indexOf('Demo started.') >= 0",
             DEMO_START_SECONDS, "'Demo started.'")
    wait_for(driver, "Module.demoMusic && Module.demoMusic.position() > 58.2", 60,
             "the music's clock passing 58.2 s (it starts at the seeked 58 s)")
    first = driver.execute_script("return Module.demoMusic.position();")
    wait_for(driver, "Module.demoMusic.position() > %f" % (first + 0.5), 60, "the music's clock advancing")
    wait_for(driver, "document.getElementById('log').textContent.indexOf('Demo ended') >= 0", PLAY_SECONDS,
             "the demo's end")
    log = page_log(driver)
    for line in log.splitlines():
        if "frames per second" in line or "analysed in" in line or "Music through" in line:
            report.append("  page: " + line.strip())
    errors = [line for line in log.splitlines() if "ERROR" in line]
    if errors:
        raise AssertionError("the page's log has errors:\n" + "\n".join(errors[:20]))


def png_pixels(data):
    width, height, rows = decode(data)
    return width, height, rows


def differing(rows_a, rows_b):
    """Counts the pixels whose colour differs by more than the tolerance in a channel."""
    count = 0
    for row_a, row_b in zip(rows_a, rows_b):
        for p, q in zip(row_a, row_b):
            if p != q and max(abs(p[0] - q[0]), abs(p[1] - q[1]), abs(p[2] - q[2])) > CHANNEL_TOLERANCE:
                count += 1
    return count


def check_frames(driver, base, arguments, report):
    """Draws the fixed times in the page and compares each with the Linux capture's frame."""
    times = arguments.times.split(",")
    bounds = [float(bound) for bound in arguments.pixel_fraction.split(",")]
    if len(bounds) == 1:
        bounds *= len(times)
    if len(bounds) != len(times):
        raise AssertionError("%d pixel bounds for %d times" % (len(bounds), len(times)))
    open_and_click(driver, base + "index.html?t=%s&resolution=%s" % (arguments.times, arguments.resolution))
    wait_for(driver, "Module.demoFrameImages.length >= %d" % len(times), FRAMES_SECONDS, "every fixed time drawn")
    images = driver.execute_script("return Module.demoFrameImages;")
    worst = 0.0
    failed = []
    for image, wanted, bound in zip(images, times, bounds):
        seconds = float(wanted)
        if abs(image["time"] - seconds) > 1e-3:
            raise AssertionError("frame for %s s came back as %s s" % (wanted, image["time"]))
        web = png_pixels(base64.b64decode(image["png"].split(",", 1)[1]))
        index = int(round((seconds - arguments.capture_start) * arguments.capture_fps))
        with open(os.path.join(arguments.linux_capture, "frame_%05d.png" % index), "rb") as file:
            linux = png_pixels(file.read())
        if web[:2] != linux[:2]:
            raise AssertionError("the frame at %s s is %dx%d in the page, %dx%d on Linux"
                                 % (wanted, web[0], web[1], linux[0], linux[1]))
        fraction = differing(web[2], linux[2]) / float(web[0] * web[1])
        worst = max(worst, fraction)
        matched = fraction <= bound
        report.append("  %6.2f s: %.2f%% of pixels differ from Linux (bound %.1f%%)%s"
                      % (seconds, 100 * fraction, 100 * bound, "" if matched else " (over the bound)"))
        if not matched:
            failed.append(wanted)
        if arguments.keep:
            with open(os.path.join(arguments.keep, "web_%s.png" % wanted), "wb") as file:
                file.write(base64.b64decode(image["png"].split(",", 1)[1]))
    report.append("  %d of %d frames within their bound of differing pixels (worst %.2f%%)"
                  % (len(times) - len(failed), len(times), 100 * worst))
    if failed:
        raise AssertionError("frames over the bound at %s s" % ", ".join(failed))


def check_error(driver, base, report):
    """The fixture's effect fails at line 5 of its file: the page's log names the file and line."""
    open_and_click(driver, base + "index.html")
    wanted = "data/js/effects/effect.js:5: ReferenceError: identifier 'notDefined' undefined"
    wait_for(driver, "document.getElementById('log').textContent.indexOf(%r) >= 0" % wanted, DEMO_START_SECONDS,
             "the script error's line")
    report.append("  page: " + [line for line in page_log(driver).splitlines() if wanted in line][0].strip())


def main():
    parser = argparse.ArgumentParser(description="Checks the web page in headless Chromium.")
    parser.add_argument("--page", required=True)
    parser.add_argument("--error-page")
    parser.add_argument("--linux-capture")
    parser.add_argument("--times", default="")
    parser.add_argument("--capture-start", type=float, default=0.0)
    parser.add_argument("--capture-fps", type=float, default=1.0)
    parser.add_argument("--resolution", default="640x360")
    parser.add_argument("--pixel-fraction", default="0",
                        help="the share of pixels that may differ: one for every time, or one per time")
    parser.add_argument("--keep", help="a folder for the page's frames")
    parser.add_argument("checks", nargs="*", default=["play", "frames", "error"])
    arguments = parser.parse_args()
    failures = 0
    for name in arguments.checks:
        report = []
        driver = browser()
        begin = time.time()
        try:
            if name == "play":
                check_play(driver, serve(arguments.page), report)
            elif name == "frames":
                check_frames(driver, serve(arguments.page), arguments, report)
            elif name == "error":
                check_error(driver, serve(arguments.error_page), report)
            else:
                raise AssertionError("no such check")
            print("web test: %s: passed (%.0f s)" % (name, time.time() - begin))
        except Exception as error:  # a failed check is reported and the others still run
            failures += 1
            print("web test: %s: FAILED (%.0f s): %s" % (name, time.time() - begin, error))
        finally:
            driver.quit()
        for line in report:
            print(line)
        sys.stdout.flush()
    print("%d passed, %d failed" % (len(arguments.checks) - failures, failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
