# Run by Marvane with the tool's own Python, isolated (-I -S), after a run that
# succeeded. It reads nothing itself: Marvane hands it, on standard input, the tool's
# Analysis table and then the sources of the script's own modules, each a frame: its
# length in decimal, a line break, its bytes. It parses them and never runs them.
#
# Out, one JSON line each:
#   {"modules": [[path, root]...], "datas": [source...]}: the scripts and modules that
#     the tool took from the scripts' folders, each with the folder it is imported from,
#     and the sources of the files that the executable carries;
#   {"strings": [[module, line, text]...], "console": [[module, line, form]...]}.
import ast
import json
import sys

LIMIT = 1 << 24
MOST = 400
STREAMS = ("stdin", "stdout", "stderr")
WRITES = ("write", "writelines", "flush", "fileno", "buffer")
SEPARATORS = "/\\" if sys.platform == "win32" else "/"


def frame(stream):
    line = stream.readline(32)
    size = int(line) if line.strip().isdigit() else -1
    if size < 0 or size > LIMIT:
        sys.exit(0)
    data = stream.read(size)
    if len(data) != size:
        sys.exit(0)
    return data


def entries(value, found):
    # The table's entries are (name, path, kind) wherever they lie in it.
    if isinstance(value, (list, tuple)):
        if (len(value) == 3 and all(isinstance(part, str) for part in value)
                and value[2] in ("PYSOURCE", "PYMODULE", "DATA")):
            found.append(value)
        else:
            for part in value:
                entries(part, found)
    return found


def folded(path):
    path = path.replace("\\", "/") if sys.platform == "win32" else path
    return path.lower() if sys.platform == "win32" else path


def inside(path, folder):
    return path == folder or path.startswith(folder.rstrip("/") + "/")


def own_modules(table, outside):
    found = entries(table, [])
    scripts = [path for name, path, kind in found if kind == "PYSOURCE"]
    folders = []
    for path in scripts:
        folder = folded(path).rsplit("/", 1)[0]
        parts = folder.split("/")
        if ("site-packages" in parts or "dist-packages" in parts
                or any(inside(folder, skip) for skip in outside)):
            continue
        if folder not in folders:
            folders.append(folder)
    modules = []
    for name, path, kind in found:
        if kind == "DATA" or (kind == "PYMODULE" and not path.endswith((".py", ".pyw"))):
            continue
        here = folded(path)
        parts = here.split("/")
        if ("site-packages" in parts or "dist-packages" in parts
                or any(inside(here, skip) for skip in outside)):
            continue
        if not any(inside(here, folder) for folder in folders):
            continue
        # The folder that the module is imported from: what its __file__ is beside, once
        # the executable runs, is beside it there.
        root = path.replace("\\", "/") if sys.platform == "win32" else path
        depth = (name.count(".") + (root.endswith("/__init__.py")) if kind == "PYMODULE"
                 else 0)
        root = root.rsplit("/", 1 + depth)[0]
        if [path, root] not in modules:
            modules.append([path, root])
    datas = [path for name, path, kind in found if kind == "DATA"]
    return modules, datas


class Reads:
    def __init__(self, names):
        self.names = names
        self.strings = []
        self.console = []
        self.handled = set()

    def candidate(self, text):
        if not text or len(text) > 1024 or "\n" in text or "\0" in text:
            return False
        first = text
        for separator in SEPARATORS:
            first = first.replace(separator, "/")
        while first.startswith("./"):
            first = first[2:]
        return first.split("/", 1)[0] in self.names

    def scan(self, index, tree):
        sys_names = {"sys"}
        streams = {}
        # Imports first: which names stand for sys and its streams.
        nodes = list(ast.walk(tree))
        for node in nodes:
            if isinstance(node, ast.Import):
                for alias in node.names:
                    if alias.name == "sys":
                        sys_names.add(alias.asname or "sys")
            elif isinstance(node, ast.ImportFrom) and node.module == "sys":
                for alias in node.names:
                    if alias.name in STREAMS:
                        streams[alias.asname or alias.name] = alias.name

        def stream(node):
            if (isinstance(node, ast.Attribute) and node.attr in STREAMS
                    and isinstance(node.value, ast.Name) and node.value.id in sys_names):
                return node.attr
            if isinstance(node, ast.Name) and node.id in streams:
                return streams[node.id]
            return None

        def shown(node):
            return "sys." + stream(node)

        seen = set()
        for node in nodes:
            kind = type(node)
            if kind is ast.Constant:
                if isinstance(node.value, str) and node.value not in seen:
                    seen.add(node.value)
                    if self.candidate(node.value):
                        self.strings.append([index, node.lineno, node.value])
            elif kind is ast.BinOp and isinstance(node.op, ast.Div):
                # Path(__file__).parent / "assets" / "player.txt"
                parts = []
                while (isinstance(node, ast.BinOp) and isinstance(node.op, ast.Div)
                       and isinstance(node.right, ast.Constant)
                       and isinstance(node.right.value, str)):
                    parts.insert(0, node.right.value)
                    node = node.left
                self.joined(index, parts, node)
            elif kind is ast.Call:
                func = node.func
                if isinstance(func, ast.Name) and func.id == "input":
                    self.console.append([index, node.lineno, "input()", "stdin"])
                elif isinstance(func, ast.Attribute) and func.attr == "join":
                    parts = []
                    for argument in node.args:
                        if (isinstance(argument, ast.Constant)
                                and isinstance(argument.value, str)):
                            parts.append(argument.value)
                        else:
                            self.joined(index, parts, node)
                            parts = []
                    self.joined(index, parts, node)
                for argument in node.args:
                    if stream(argument) == "stdin":
                        self.console.append([index, argument.lineno, shown(argument), "stdin"])
            elif kind is ast.Attribute:
                which = stream(node.value)
                if which and (which == "stdin" or node.attr in WRITES):
                    use = shown(node.value) + "." + node.attr
                    if node.attr not in ("buffer",):
                        use += "()"
                    self.console.append([index, node.lineno, use, which])
                elif stream(node) and isinstance(node.ctx, ast.Store):
                    # The script puts something of its own in the stream's place.
                    self.handled.add(stream(node))
            elif kind is ast.Compare:
                # "if sys.stdout is None": the script knows.
                for side in [node.left] + node.comparators:
                    if stream(side):
                        self.handled.add(stream(side))
            elif kind is ast.For and stream(node.iter) == "stdin":
                self.console.append([index, node.iter.lineno, shown(node.iter), "stdin"])

    def joined(self, index, parts, node):
        if len(parts) > 1:
            text = "/".join(parts)
            if self.candidate(text):
                self.strings.append([index, node.lineno, text])


def main():
    stream = sys.stdin.buffer
    header = json.loads(frame(stream).decode("utf-8"))
    outside = [folded(path) for path in header.get("outside", [])]
    try:
        table = ast.literal_eval(frame(stream).decode("utf-8"))
    except (ValueError, SyntaxError, MemoryError, RecursionError, UnicodeDecodeError):
        table = []
    modules, datas = own_modules(table, outside)
    sys.stdout.write(json.dumps({"modules": modules, "datas": datas}) + "\n")
    sys.stdout.flush()
    if not modules:
        return
    # The names in each module's folder, and in the working folder: a string that names
    # something there begins with one of them.
    names = json.loads(frame(stream).decode("utf-8"))
    folders = [set(folder) for folder in names.get("folders", [])]
    working = set(names.get("working", []))
    of = names.get("of", [])
    reads = Reads(set())
    for index in range(len(modules)):
        source = frame(stream)
        here = (folders[of[index]] if index < len(of) and 0 <= of[index] < len(folders)
                else set()) | working
        reads.names = here
        if not source:
            continue
        # Most modules name nothing beside them nor the console: those are not parsed.
        words = [name.encode("utf-8", "surrogateescape") for name in here]
        if (b"coding" not in source[:400]
                and not any(word in source for word in words + [b"input", b"std"])):
            continue
        try:
            tree = ast.parse(source, filename=modules[index][0])
        except (SyntaxError, ValueError, MemoryError, RecursionError, UnicodeDecodeError):
            continue
        reads.scan(index, tree)
    # In the order of the modules and of their lines, as a reader goes.
    strings = sorted(reads.strings, key=lambda entry: entry[:2])
    console = sorted(entry[:3] for entry in reads.console if entry[3] not in reads.handled)
    sys.stdout.write(json.dumps({"strings": strings[:MOST], "console": console[:MOST]})
                     + "\n")


main()
