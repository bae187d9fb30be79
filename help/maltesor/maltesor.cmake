# Maltesor's values for the pages common to both converters.
set(PROGRAMA "Maltesor")
set(PROGRAMA_MIN "maltesor")
set(VERSION "para QV13 V-1.0")
set(SISTEMA "SIGAD")
set(AYUDA "SIGAD")
set(RAIZ "centro")
set(ARCHIVO_EJEMPLO "centro.xml")
set(FALTA_ENTRADA "falta el archivo XML de entrada o, al importar, la tabla SOLUC")
set(INFORME_EJEMPLO [=[ASIGNOMT: 21 registros escritos
PROFT: 25 registros escritos
AULAT: 20 registros escritos
GRUPOST: 12 registros escritos
ASIGT: 180 registros escritos]=])
set(TABLAS_EXPORTADAS [=[
<tr><td>ASIGNOMT</td><td>materias, más el registro LECT de la materia lectiva de docencia directa</td></tr>
<tr><td>PROFT</td><td>profesores</td></tr>
<tr><td>AULAT</td><td>aulas</td></tr>
<tr><td>GRUPOST</td><td>grupos de alumnos</td></tr>
<tr><td>ASIGT</td><td>carga lectiva: cada asignación de SIGAD con su materia, su profesor, su grupo y sus horas</td></tr>]=])
# Warnings at the end of a run that only this converter gives.
set(AVISOS_PROPIOS [=[
<tr id="codigo-repetido">
<td><span class="mensaje">profesor nº … (línea …, codigo '…'): su código es también el del registro … de
PROFT, y lo que lo nombra irá a aquel.</span></td>
<td>Dos profesores, grupos o materias del archivo tienen el mismo <code>codigo</code>. Los dos se
exportan, pero las asignaciones con ese código irán al primero, y el segundo queda sin carga lectiva.</td>
<td>Corrija el código en SIGAD y vuelva a exportar.</td></tr>
<tr id="aula-repetida">
<td><span class="mensaje">daula nº … (línea …, codigo '…'): su código es también el del registro … de
AULAT, y en el horario que vuelva a SIGAD serán una sola aula.</span></td>
<td>Dos aulas del archivo tienen el mismo <code>codigo</code>. Las dos se exportan y Quorvel las
distingue, pero el horario que Maltesor escribe para SIGAD nombra las aulas por ese código: SIGAD no
sabrá en cuál de las dos es cada clase.</td>
<td>Corrija el código en SIGAD y vuelva a exportar.</td></tr>
<tr id="codigo-perdido">
<td><span class="mensaje">dgrupo nº … (línea …, codigo '…'): su código lleva caracteres que las tablas
no guardan, y el horario volverá a SIGAD con «…», que SIGAD no reconocerá.</span></td>
<td>El <code>codigo</code> de una materia, un profesor, un aula o un grupo tiene caracteres que
no son de Windows-1252; las tablas los guardan como «?», y con ese código vuelve el horario.</td>
<td>Compruebe en SIGAD esos códigos antes de cargar el horario.</td></tr>
<tr id="horas-negativas">
<td><span class="mensaje">dasignatura nº … (línea …): nhoras '-2' es negativo y no da ninguna sesión
(SESIONES vacío)</span></td>
<td>Una asignación tiene un número de horas negativo. Se exporta tal cual, pero Quorvel no le
colocará ninguna clase.</td>
<td>Corrija las horas de la asignación en SIGAD y vuelva a exportar.</td></tr>]=])
set(MENSAJES_PROPIOS [=[
<tr id="no-existe-xml-o-solucion">
<td><span class="mensaje">No existe archivo XML o Solución.</span></td>
<td>Al importar falta el archivo XML elegido (o, con Maltesor iniciado por Quorvel, se canceló
el cuadro de diálogo), o falta en la carpeta de intercambio la tabla SOLUC, que Quorvel escribe
al terminar el horario. Los detalles del mensaje dicen cuál de los dos falta y dónde se ha
buscado: <span class="mensaje">No existe el archivo «…».</span> o <span class="mensaje">No
existe la tabla SOLUC.DBF (la solución de Quorvel) en la carpeta de intercambio «…».</span></td>
<td>Compruebe que Quorvel ha terminado y guardado la solución, y vuelva a importar eligiendo
el archivo de SIGAD del que partió la exportación.</td></tr>
<tr id="no-es-sigad">
<td><span class="mensaje">El archivo «…» no es un archivo XML de SIGAD: su elemento raíz es «datosGHC» y debería ser "centro".</span></td>
<td>Al importar se ha elegido un archivo XML de otro programa (por ejemplo, uno de
Gestión Aula). No se escribe nada.</td>
<td>Elija el archivo de SIGAD, cuyo elemento raíz es <code>centro</code>.</td></tr>
<tr id="horario-escrito">
<td><span class="mensaje">El archivo elegido es un horario que Maltesor escribió para SIGAD: tiene
«solucion_horario» y ninguno de los datos del centro (materias, profesores, aulas, grupos,
asignaturas). Elija el archivo que exportó de SIGAD. No se ha cambiado ninguna tabla.</span></td>
<td>Al exportar se ha elegido el resultado de una importación anterior
(<code>ResultadoQuorvel…xml</code>), que está junto al archivo de SIGAD y solo lleva el horario. Se
exportarían tablas vacías en lugar de las buenas: no se hace.</td>
<td>Elija el archivo XML que exportó de SIGAD.</td></tr>
<tr id="sin-cabecera">
<td><span class="mensaje">El elemento "centro" del archivo «…» no tiene el atributo «codigo_interno».</span></td>
<td>Al importar, al archivo de SIGAD elegido le falta uno de los datos del centro (código
interno, nombre, curso o versión) que el resultado debe llevar. No se escribe nada.</td>
<td>Elija el archivo completo que SIGAD exportó, sin editar.</td></tr>
<tr id="no-valor-flotante">
<td><span class="mensaje">'2,5h' no es un valor punto flotante válido, en dasignatura nº 12 (línea 80).</span><br>
<span class="mensaje">'2.5' no es un valor punto flotante válido (el separador decimal de la configuración
regional es «,»), en dasignatura nº 12 (línea 80).</span></td>
<td>Las horas de una asignación no son un número. Maltesor lee los números con el separador
decimal de la configuración regional de Windows (en España, la coma); el mensaje dice cuál es
cuando el valor lleva el otro.</td>
<td>Corrija el valor en SIGAD, o revise la configuración regional, y vuelva a exportar.</td></tr>]=])
set(OMITIDOS [=[
<tr><td><span class="mensaje">dmaterias nº 4 (línea 7, codigo '1204'): la abreviatura 'TUT' es igual al código de actividad</span></td>
<td>En SIGAD, una materia cuya abreviatura coincide con su código de actividad no es una
materia que se imparta: no pasa a ASIGNOMT.</td></tr>
<tr><td><span class="mensaje">dasignatura nº 7 (línea 40): le falta el atributo 'cprofe'</span></td>
<td>A una asignación le falta un dato imprescindible. No pasa a ASIGT.</td></tr>
<tr><td><span class="mensaje">dasignatura nº 9 (línea 42): la materia '1204' no tiene código</span><br>
<span class="mensaje">dasignatura nº 9 (línea 42): la materia '1299' no se encuentra</span></td>
<td>La asignación nombra una materia que se omitió (ver la primera fila) o que no existe en
el archivo. No pasa a ASIGT.</td></tr>
<tr><td><span class="mensaje">la colocación nº 15 de SOLUC: la materia «MAT1» no está en ASIGNOMT.</span></td>
<td>Al importar, una colocación de la solución de Quorvel nombra una materia que no está en
ASIGNOMT, normalmente porque se exportó otro centro después de calcular el horario. No se
escribe esa colocación.</td></tr>
<tr><td><span class="mensaje">la colocación nº 15 de SOLUC: Quorvel no la colocó (hora 0).</span></td>
<td>Al importar, una sesión que Quorvel dejó sin colocar (su día o su hora es 0, o está en
blanco) no se escribe: SIGAD no recibe esa colocación.</td></tr>
<tr><td><span class="mensaje">la colocación nº 15 de SOLUC: el día 8 no es ningún día de la semana (de 1 a 7).</span></td>
<td>Al importar, una colocación está en un día fuera de la semana, o en una hora negativa:
SOLUC está dañada o se editó a mano. No se escribe. Vuelva a calcular el horario en Quorvel
e importe de nuevo.</td></tr>]=])
include(${CMAKE_CURRENT_LIST_DIR}/../comun/comun.cmake)
