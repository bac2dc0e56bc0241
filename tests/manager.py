"""Runs a project manager's own command line, from the site-packages folder of the
tests' managers, in a project folder: python manager.py SITE FOLDER MANAGER ARGUMENT...
The Windows Python of the tests has no managers of its own; theirs are pure Python."""
import os
import sys

site, folder, manager, *arguments = sys.argv[1:]
sys.path.append(site)
os.chdir(folder)
sys.argv = [manager, *arguments]
if manager == "poetry":
    from poetry.console.application import main
elif manager == "pipenv":
    from pipenv.cli import cli as main
elif manager == "pdm":
    from pdm.core import main
else:
    from hatch.cli import main
sys.exit(main())
