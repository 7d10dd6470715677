#!/usr/bin/python3
"""The Zabbix example as an administrator drops it in: Debian's real zabbix_agentd, listening on
127.0.0.1, includes the example configuration and runs the program against a simulated device
activated with a code; zabbix_get asks for both keys. Every item of the template is resolved
against the JSON the agent returned (its JSONPath and its value type), its triggers are judged
with the template's macros, and the worst of them must be what `verificar` says through the same
agent. The template itself is checked for what an import needs.

    zabbix-agent-test.py PROGRAM SIMULATED_DEVICE EXAMPLES_DIR
"""
import ctypes
import datetime
import json
import os
import random
import re
import shutil
import socket
import stat
import subprocess
import sys
import tempfile
import time

import yaml

program, emulator, examples = (os.path.realpath(a) for a in sys.argv[1:4])
conf_example = os.path.join(examples, "zabbix_agentd.d", "brevant.conf")
template_file = os.path.join(examples, "zabbix-template-brevant-sat.yaml")

AGENTD = "/usr/sbin/zabbix_agentd"
ZABBIX_GET = "/usr/bin/zabbix_get"
CODE = "codigo-do-agente-42"
SERIAL = "900004242"
FIRMWARE = "02.03.04"

failures = []


def check(what, condition, detail=""):
    if not condition:
        failures.append(what)
        print(f"FAILED: {what}" + (f"\n  {detail}" if detail else ""))


def die(message):
    print(f"FAILED: {message}")
    sys.exit(1)


for tool, package in ((AGENTD, "zabbix-agent"), (ZABBIX_GET, "zabbix-proxy-sqlite3"), ("/usr/bin/sudo", "sudo")):
    if not os.access(tool, os.X_OK):
        die(f"{tool} is missing: install Debian's {package} (scripts/install-deps.sh does)")

root = os.geteuid() == 0
work = tempfile.mkdtemp(prefix="brevant-zabbix-")
os.chmod(work, 0o755)
agent = None


def cleanup():
    if agent and agent.poll() is None:
        agent.terminate()
        try:
            agent.wait(10)
        except subprocess.TimeoutExpired:
            agent.kill()
    shutil.rmtree(work, ignore_errors=True)


try:
    # --- The template ---------------------------------------------------------------------------
    with open(template_file, encoding="utf-8") as f:
        export = yaml.safe_load(f)["zabbix_export"]
    check("template: Zabbix 6.0 export", export.get("version") == "6.0", export.get("version"))
    templates = export["templates"]
    check("template: one template", len(templates) == 1)
    template = templates[0]
    name = template["template"]
    items = {item["key"]: item for item in template["items"]}
    check("template: item keys are unique", len(items) == len(template["items"]))
    macros = {m["macro"]: m["value"] for m in template.get("macros", [])}
    valuemaps = {v["name"]: v for v in template.get("valuemaps", [])}

    uuids = [export["groups"][0]["uuid"], template["uuid"]]
    uuids += [i["uuid"] for i in template["items"]]
    uuids += [t["uuid"] for i in template["items"] for t in i.get("triggers", [])]
    uuids += [v["uuid"] for v in template.get("valuemaps", [])] + [g["uuid"] for g in export.get("graphs", [])]
    check("template: every uuid is 32 hex digits and unique",
          all(re.fullmatch(r"[0-9a-f]{32}", u) for u in uuids) and len(set(uuids)) == len(uuids))

    used_macros = set(re.findall(r"\{\$[A-Z0-9_.]+\}", open(template_file, encoding="utf-8").read()))
    check("template: every macro it uses is defined", used_macros <= set(macros), used_macros - set(macros))

    # The agent's keys: the example's UserParameter lines.
    with open(conf_example, encoding="utf-8") as f:
        conf_text = f.read()
    parameters = dict(re.findall(r"^UserParameter=([^,\n]+),(.*)$", conf_text, re.M))
    check("configuration: the JSON key and the check line's key",
          set(parameters) == {"brevant.metricas", "brevant.verificar"}, parameters.keys())
    masters = {k for k, i in items.items() if i.get("type", "ZABBIX_PASSIVE") != "DEPENDENT"}
    check("template: the agent serves every key it asks for", masters <= set(parameters), masters)
    check("template: one master item, the JSON key", masters == {"brevant.metricas"}, masters)

    dependents = {k: i for k, i in items.items() if k not in masters}
    for key, item in dependents.items():
        steps = item.get("preprocessing", [])
        check(f"template: {key} depends on the JSON item", item.get("master_item", {}).get("key") == "brevant.metricas")
        check(f"template: {key} starts with a JSONPath", steps and steps[0]["type"] == "JSONPATH")
        check(f"template: {key} has only steps this test applies",
              all(s["type"] in ("JSONPATH", "DISCARD_UNCHANGED_HEARTBEAT") for s in steps))
        if "valuemap" in item:
            check(f"template: {key}'s value map exists", item["valuemap"]["name"] in valuemaps)
    # What the issue asks to see, and the inventory.
    for key in ("brevant.respondeu", "brevant.em_operacao", "brevant.bloqueado", "brevant.certificado_vencimento",
                "brevant.ultima_comunicacao", "brevant.memoria_usada", "brevant.relogio", "brevant.numero_serie",
                "brevant.versao_sb"):
        check(f"template: item {key}", key in dependents)
    check("template: serial number in the inventory", items.get("brevant.numero_serie", {}).get("inventory_link") == "SERIALNO_A")
    check("template: firmware in the inventory", "inventory_link" in items.get("brevant.versao_sb", {}))
    graph_keys = [gi["item"]["key"] for g in export.get("graphs", []) for gi in g["graph_items"]]
    check("template: a graph of the memory", "brevant.memoria_usada" in graph_keys)
    check("template: graphs show the template's items",
          all(gi["item"]["host"] == name and gi["item"]["key"] in items
              for g in export.get("graphs", []) for gi in g["graph_items"]))

    triggers = [dict(t, key=k) for k, i in items.items() for t in i.get("triggers", [])]
    by_name = {t["name"]: t for t in triggers}
    check("template: a trigger for no data",
          any(t["expression"].startswith(f"nodata(/{name}/") for t in triggers))
    for t in triggers:
        for ref in re.findall(r"/([^/()]+)/([^,()]+)", t["expression"]):
            check(f"trigger {t['name']}: refers to the template's items", ref[0] == name and ref[1] in items, ref)
        for d in t.get("dependencies", []):
            check(f"trigger {t['name']}: depends on a trigger of the template",
                  d["name"] in by_name and by_name[d["name"]]["expression"] == d["expression"])

    # The thresholds' defaults are verificar's: each macro {$SAT.X.Y} is option --x-y.
    help_text = subprocess.run([program, "verificar", "--help"], capture_output=True, text=True).stdout
    limits = dict(re.findall(r"^\s+--([a-z-]+) [A-Z]+\s.*\((\d+)[:)]", help_text, re.M))
    check("verificar's help gives its limits", len(limits) == 7, limits)
    for option, default in limits.items():
        macro = "{$SAT." + option.upper().replace("-", ".") + "}"
        check(f"macro {macro}: verificar's default {default}", macros.get(macro) == default, macros.get(macro))

    # --- The simulated device, activated with a code, beside a copy of the program ----------------
    folder = os.path.join(work, "programa")
    os.mkdir(folder)
    shutil.copy2(program, os.path.join(folder, "brevant"))
    device = os.path.join(folder, "SAT_x64.DLL")
    shutil.copy(emulator, device)
    state_file = device + ".estado"

    def set_device(**values):
        lines = open(state_file, encoding="utf-8").read().splitlines() if os.path.exists(state_file) else []
        lines = [l for l in lines if l.split("=", 1)[0] not in values]
        lines += [f"{k}={v}" for k, v in values.items()]
        with open(state_file, "w", encoding="utf-8") as f:
            f.write("\n".join(lines) + "\n")

    set_device(numeroSerie=SERIAL, versaoSB=FIRMWARE, bitsChaveRsa=1024, atrasoAtivacaoMs=0,
               bloqueioCodigoErradoSeg=0)
    sat = ctypes.CDLL(device)
    sat.AtivarSAT.restype = ctypes.c_char_p
    sat.AtivarSAT.argtypes = [ctypes.c_int, ctypes.c_int, ctypes.c_char_p, ctypes.c_char_p, ctypes.c_int]
    answer = sat.AtivarSAT(random.randint(1, 999999), 1, CODE.encode(), b"11222333000181", 35).decode()
    if answer.split("|")[1:2] != ["04000"]:
        die(f"the simulated device was not activated: {answer[:200]}")
    activated = datetime.date.today()

    code_file = os.path.join(work, "codigo")
    with open(code_file, "w") as f:
        f.write(CODE + "\n")
    os.chmod(code_file, 0o600)
    # The program's own state (its recent session numbers) stays in the folder where no sudo
    # resets the environment; through sudo it is the user's, as in use.
    env = dict(os.environ, XDG_STATE_HOME=os.path.join(work, "estado"))
    env.pop("BREVANT_CODIGO_ATIVACAO", None)

    # --- The agent, with the example included -----------------------------------------------------
    # Only where this machine differs from the point of sale: the program's path, the code file's,
    # and the user. As root (CI) the agent runs as root and sudo takes it to root; an ordinary user
    # may not sudo without a password, so the program then runs as the agent's own user.
    replacements = [("/usr/bin/brevant ", os.path.join(folder, "brevant") + " "),
                    ("/home/caixa/.config/brevant/codigo", code_file),
                    ("/usr/bin/sudo -n -u caixa ", "/usr/bin/sudo -n -u root " if root else "")]
    conf = conf_text
    for old, new in replacements:
        for key, command in parameters.items():
            check(f"configuration: {key} runs {old.strip()!r}", old in command, command)
        conf = conf.replace(old, new)
    check("configuration: nothing of the example's user left",
          "caixa" not in "".join(re.findall(r"^UserParameter=.*$", conf, re.M)))
    if not root:
        print("note: not root, so the agent runs the program as this user, without sudo")
    with open(os.path.join(work, "brevant.conf"), "w", encoding="utf-8") as f:
        f.write(conf)

    # The agent takes ports up to 32767, below the system's ephemeral range: one free there.
    for port in random.sample(range(20000, 32768), 50):
        with socket.socket() as s:
            try:
                s.bind(("127.0.0.1", port))
                break
            except OSError:
                continue
    agent_conf = os.path.join(work, "zabbix_agentd.conf")
    with open(agent_conf, "w") as f:
        f.write(f"LogType=console\nServer=127.0.0.1\nListenIP=127.0.0.1\nListenPort={port}\n"
                f"PidFile={work}/zabbix_agentd.pid\nTimeout=30\nStartAgents=2\n"
                + ("AllowRoot=1\n" if root else "") + f"Include={work}/brevant.conf\n")
    agent_log = open(os.path.join(work, "agent.log"), "w")
    agent = subprocess.Popen([AGENTD, "-f", "-c", agent_conf], stdout=agent_log, stderr=subprocess.STDOUT, env=env)
    deadline = time.monotonic() + 15
    while True:
        try:
            socket.create_connection(("127.0.0.1", port), 1).close()
            break
        except OSError:
            if agent.poll() is not None or time.monotonic() > deadline:
                agent_log.flush()
                die("the agent did not start:\n" + open(os.path.join(work, "agent.log")).read())
            time.sleep(0.1)

    def get(key):
        r = subprocess.run([ZABBIX_GET, "-s", "127.0.0.1", "-p", str(port), "-t", "30", "-k", key],
                           capture_output=True, text=True, timeout=60)
        check(f"zabbix_get {key}: ends with 0", r.returncode == 0, r.stderr)
        return r.stdout.rstrip("\n")

    # --- Each item resolved as the server would, each trigger judged ----------------------------
    def resolve(document):
        """The value of every dependent item; None where Zabbix would make it unsupported."""
        values = {}
        for key, item in dependents.items():
            path = item["preprocessing"][0]["parameters"][0]
            m = re.fullmatch(r"\$\.([a-z_]+)", path)
            check(f"{key}: a JSONPath this test applies ({path})", m is not None)
            value = document.get(m.group(1)) if m else None
            if value is None and item["preprocessing"][0].get("error_handler") == "CUSTOM_VALUE":
                value = item["preprocessing"][0].get("error_handler_params", "")
            if value is not None:
                kind = item.get("value_type", "UNSIGNED")
                if kind == "UNSIGNED":
                    check(f"{key}: a whole number of at least 0", isinstance(value, int) and value >= 0, value)
                elif kind == "FLOAT":
                    check(f"{key}: a number", isinstance(value, (int, float)) and not isinstance(value, bool), value)
                else:
                    check(f"{key}: a text", isinstance(value, str), value)
            values[key] = value
        return values

    severity_of_state = {"OK": None, "WARNING": "WARNING", "UNKNOWN": "AVERAGE", "CRITICAL": "HIGH"}
    order = [None, "WARNING", "AVERAGE", "HIGH"]

    def judge(values):
        """The triggers that fire (those whose dependency fires stay quiet)."""
        def number(text):
            text = text.strip()
            return float(macros[text]) if text in macros else float(text)

        fired = {}
        for t in triggers:
            e = t["expression"]
            if e.startswith("nodata("):
                continue  # the agent has just given data
            m = re.fullmatch(r"(abs\()?last\(/[^/]+/([^)]+)\)\)?(<>|<|>|=)(.+)", e)
            check(f"trigger {t['name']}: an expression this test judges", m is not None, e)
            if not m or values.get(m.group(2)) is None:
                continue
            v = float(values[m.group(2)])
            v = abs(v) if m.group(1) else v
            limit = number(m.group(4))
            fired[t["name"]] = {"<": v < limit, ">": v > limit, "=": v == limit, "<>": v != limit}[m.group(3)]
        return [n for n, f in fired.items()
                if f and not any(fired.get(d["name"]) for d in by_name[n].get("dependencies", []))]

    def ask(case, expected, state):
        raw = get("brevant.metricas")
        try:
            document = json.loads(raw)
        except ValueError:
            check(f"{case}: the agent returns one JSON document", False, raw[:500])
            return {}
        values = resolve(document)
        for key, want in expected.items():
            got = values.get(key)
            ok = want(got) if callable(want) else got == want
            check(f"{case}: {key} is {want if not callable(want) else 'as expected'}", ok, f"got {got!r}")
        line = get("brevant.verificar")
        check(f"{case}: the check line is {state}", line.startswith(f"SAT {state} - "), line)
        fired = judge(values)
        worst = max((by_name[n]["priority"] for n in fired), key=order.index, default=None)
        check(f"{case}: the worst trigger ({worst}) is verificar's {state}", worst == severity_of_state[state],
              f"fired: {fired}")
        return values

    now = time.time()
    expiry = activated.replace(year=activated.year + 5)
    midnight = lambda d: time.mktime(d.timetuple())
    healthy = {
        "brevant.respondeu": 1, "brevant.motivo": "", "brevant.em_operacao": 1, "brevant.bloqueado": 0,
        "brevant.estado_operacao": 0,
        "brevant.numero_serie": SERIAL, "brevant.versao_sb": FIRMWARE,
        "brevant.certificado_vencimento": midnight(expiry),
        "brevant.certificado_dias": (expiry - datetime.date.today()).days,
        "brevant.ultima_comunicacao": lambda v: v is not None and now - 120 <= v <= time.time(),
        "brevant.comunicacao_dias": 0,
        "brevant.memoria_total": 4 * 1024 ** 3, "brevant.memoria_usada": 260 * 1024 ** 2, "brevant.memoria": 6.3,
        "brevant.relogio": lambda v: v is not None and abs(v) <= 2,
        "brevant.duracao": lambda v: v is not None and 0 <= v < 30,
    }
    values = ask("healthy", healthy, "OK")

    # The same figures as the status listing gives them, asked without the agent.
    listing = subprocess.run([os.path.join(folder, "brevant"), "status", "--json"], capture_output=True, text=True,
                             env=dict(env, BREVANT_CODIGO_ATIVACAO=CODE), timeout=60)
    status = json.loads(listing.stdout) if listing.returncode == 0 else {}
    check("status --json answers", listing.returncode == 0, listing.stderr)
    if status:
        check("healthy: the serial number is NSERIE", values.get("brevant.numero_serie") == status["NSERIE"])
        check("healthy: the firmware is VER_SB", values.get("brevant.versao_sb") == status["VER_SB"])
        check("healthy: the memory is MT_TOTAL and MT_USADA",
              (values.get("brevant.memoria_total"), values.get("brevant.memoria_usada"))
              == (status["MT_TOTAL"], status["MT_USADA"]))
        check("healthy: the expiry is CERT_VENCIMENTO",
              values.get("brevant.certificado_vencimento")
              == midnight(datetime.date.fromisoformat(status["CERT_VENCIMENTO"])))

    soon = datetime.date.today() + datetime.timedelta(days=10)
    set_device(certVencimento=soon.strftime("%Y%m%d"))
    ask("certificate_expiring", {"brevant.respondeu": 1, "brevant.certificado_dias": 10,
                                 "brevant.certificado_vencimento": midnight(soon)}, "WARNING")

    long_ago = datetime.datetime.now() - datetime.timedelta(days=10)
    set_device(bloqueio=1, dhUltimaComunicacao=long_ago.strftime("%Y%m%d%H%M%S"))
    ask("blocked_and_silent", {"brevant.respondeu": 1, "brevant.bloqueado": 1, "brevant.estado_operacao": 1,
                               "brevant.comunicacao_dias": 10, "brevant.em_operacao": 1}, "CRITICAL")

    # A check that fails says why in the JSON; the figures it could not read are unsupported.
    failed = {key: None for key in healthy if key not in ("brevant.respondeu", "brevant.motivo", "brevant.duracao")}
    os.chmod(code_file, 0o640)
    ask("code_file_readable_by_others",
        dict(failed, **{"brevant.respondeu": 0, "brevant.motivo": lambda v: bool(v) and code_file in v}), "UNKNOWN")
    os.chmod(code_file, 0o600)
    with open(code_file, "w") as f:
        f.write("outro-codigo-errado\n")
    ask("wrong_code", dict(failed, **{"brevant.respondeu": 0,
                                      "brevant.motivo": "ConsultarStatusOperacional: 10001: Código de ativação inválido"}),
        "UNKNOWN")

    agent.terminate()
    agent.wait(10)
    agent_log.close()
    if failures:
        print("the agent's log:\n" + open(os.path.join(work, "agent.log")).read()[-3000:])
finally:
    cleanup()

print(f"{len(failures)} failed" if failures else "all passed")
sys.exit(1 if failures else 0)
